/*
 * Checks the HTTP download client against local servers, and the parsers for status lines and
 * Content-Length on their own. The download() helper builds a client on its own io_context, runs
 * it until it finishes or throws, and gathers callbacks, progress totals and exception text in an
 * Outcome, which a test then compares with the file on disk. Success means one completion call and
 * the exact body; failure means one error call, an exception out of run() and, as a rule, no file
 * left. Tests that need the client between those steps, or that write to a descriptor, build it
 * themselves.
 */
#include "net/CHttpDownloadClient.h"

#include "net/HttpMessage.h"
#include "tests/support/LoopbackServers.h"
#include "tests/support/TestEnvironment.h"

#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <stdexcept>
#include <unistd.h>
#include <variant>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using net::CHttpDownloadClient;
using net::HttpDownloadOptions;

namespace {

// What one download ended with.
struct Outcome {
  int errorCalls = 0;
  int completeCalls = 0;
  std::vector<std::uint64_t> progress;
  // A client failure arrives as one of two types: std::string for trouble with the connection, the
  // local file or a time-out, std::runtime_error for a reply that is refused. The tests tell the
  // two apart, while the text goes into thrownText either way.
  bool threwString = false;
  bool threwRuntimeError = false;
  std::string thrownText;
};

// The client is a local here, so its destructor has run before a test looks at the file. The
// callbacks hold references to outcome, which is declared first and so outlives the client.
Outcome download(int port, const std::string& path, const fs::path& localFile, HttpDownloadOptions options = {},
                 const std::string& host = "127.0.0.1") {
  // Exactly 60 s is cut to 2 s, so that a hang ends soon; other values, such as 200 ms or 30 s,
  // pass unchanged.
  if (options.idleTimeout == std::chrono::seconds(60)) options.idleTimeout = 2s;
  Outcome outcome;
  boost::asio::io_context io;
  CHttpDownloadClient client(io, host, std::to_string(port), path, localFile, options);
  client.SetCallbacks([&] { ++outcome.errorCalls; }, [&] { ++outcome.completeCalls; });
  client.SetProgressCallback([&](std::uint64_t total) { outcome.progress.push_back(total); });
  try {
    // An exception thrown in a handler leaves through run(), so it is caught here. Types other
    // than the two below are not caught and fail the test. The constructor stands outside the try
    // block, so a failure can be recorded only if it comes out of run().
    io.run();
  } catch (const std::string& text) {
    outcome.threwString = true;
    outcome.thrownText = text;
  } catch (const std::runtime_error& error) {
    outcome.threwRuntimeError = true;
    outcome.thrownText = error.what();
  }
  return outcome;
}

fs::path rfcFolder() { return qvtest::dataFolder() / "rfc"; }

}  // namespace

TEST(HttpDownloadClient, FetchesARealRfcByteForByteWithRisingProgress) {
  rfctest::PythonHttpServer server(rfcFolder());
  const fs::path target = qvtest::freshFolder() / "rfc5661.txt";
  const Outcome outcome = download(server.port(), "/rfc5661.txt", target);
  EXPECT_EQ(outcome.completeCalls, 1);
  EXPECT_EQ(outcome.errorCalls, 0);
  EXPECT_FALSE(outcome.threwString || outcome.threwRuntimeError) << outcome.thrownText;
  EXPECT_EQ(rfctest::readFile(target), rfctest::readFile(rfcFolder() / "rfc5661.txt"));
  ASSERT_FALSE(outcome.progress.empty());
  // The totals must strictly rise: 100, 200, 200 fails because of the repeat, and so would a step
  // back.
  EXPECT_TRUE(std::is_sorted(outcome.progress.begin(), outcome.progress.end(), std::less_equal<std::uint64_t>()) &&
              std::adjacent_find(outcome.progress.begin(), outcome.progress.end()) == outcome.progress.end());
  EXPECT_EQ(outcome.progress.back(), fs::file_size(rfcFolder() / "rfc5661.txt"));
}

TEST(HttpDownloadClient, RequestTargetEscapesBlanksControlAndNonAsciiBytesOnly) {
  struct Case {
    std::string path;
    std::string target;
  };
  // Blank, control and non-ASCII bytes become %XX, one for each byte, so the two bytes of the
  // accented letter give %C3%A9. The characters ?, =, & and # stay, and so does %41: a percent
  // sign is not escaped again, which lets callers pass targets already escaped.
  const Case cases[] = {
      {"/rfc docs/rfc1.txt", "/rfc%20docs/rfc1.txt"},
      {"/a\r\nX-Injected: 1", "/a%0D%0AX-Injected:%201"},
      {"/t\x01\x7f", "/t%01%7F"},
      {"/caf\xc3\xa9?q=1&r=%41#f", "/caf%C3%A9?q=1&r=%41#f"},
  };
  for (const Case& c : cases) EXPECT_EQ(net::escapeRequestTarget(c.path), c.target) << c.path;

  rfctest::ScriptedServer server("HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok");
  const fs::path target = qvtest::freshFolder() / "out.txt";
  // Sent raw, the CR LF would end the request line and make the rest a header of its own. Escaped,
  // it stays inside the target, as the request recorded below shows.
  download(server.port(), "/rfc docs/rfc1.txt\r\nEvil: yes", target);
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0],
            "GET /rfc%20docs/rfc1.txt%0D%0AEvil:%20yes HTTP/1.0\r\nHost: 127.0.0.1\r\nAccept: */*\r\n"
            "Connection: close\r\n\r\n");
  EXPECT_EQ(rfctest::readFile(target), "ok");
}

TEST(HttpDownloadClient, AcceptedRepliesKeepTheBodyExactly) {
  struct Case {
    const char* name;
    std::string reply;
    std::string body;
  };
  // Text with a zero byte needs an explicit length, as a plain literal would end there. The 37
  // bytes are 17 for the status line, 11 for the Server line, 2 for the blank line and 7 of body.
  const Case cases[] = {
      {"http/1.1 with an empty body", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", ""},
      {"no header lines at all", "HTTP/1.0 200 OK\r\n\r\nplain\r\nbody", "plain\r\nbody"},
      {"no length announced", std::string("HTTP/1.0 200 OK\r\nServer: x\r\n\r\nA\nB\r\n\x00\xff", 37),
       std::string("A\nB\r\n\x00\xff", 7)},
      {"repeated equal lengths", "HTTP/1.0 200 OK\r\ncontent-LENGTH: 3\r\nContent-Length:  3\r\n\r\n123", "123"},
      // The head ends at the first CRLF CRLF; a LF CR LF before it is inside the head.
      {"LF CR LF inside the head", "HTTP/1.0 200 OK\r\nA: b\n\r\nX: y\r\n\r\nbody", "body"},
      {"a tab in the reason", "HTTP/1.0 200\tOK\r\n\r\nbody", "body"},
  };
  for (const Case& c : cases) {
    rfctest::ScriptedServer server(c.reply);
    const fs::path target = qvtest::freshFolder() / "out.txt";
    const Outcome outcome = download(server.port(), "/x", target);
    EXPECT_EQ(outcome.completeCalls, 1) << c.name << ": " << outcome.thrownText;
    EXPECT_EQ(outcome.errorCalls, 0) << c.name;
    EXPECT_TRUE(fs::exists(target)) << c.name;
    EXPECT_EQ(rfctest::readFile(target), c.body) << c.name;
  }
}

TEST(HttpDownloadClient, RefusedRepliesThrowTheirTextsAndLeaveNoFile) {
  struct Case {
    const char* name;
    std::string reply;
    bool silent;
    bool protocolError;  // std::runtime_error rather than a thrown string
    std::string text;    // "" when the system's wording is not checked; %F stands for the file
  };
  // Replies refused for what they say throw std::runtime_error; those that stop early or go quiet
  // throw a string. In the last case the line "A: b" ends in LF CR LF, which does not close the
  // head, so the length of 10 counts and a body of 3 bytes is short.
  const Case cases[] = {
      {"not found", "HTTP/1.0 404 Not Found\r\n\r\ngone", false, true,
       "Getting \"%F\" response returned with status code 404"},
      {"redirect not followed", "HTTP/1.1 301 Moved\r\nLocation: http://127.0.0.1:1/\r\n\r\n", false, true,
       "Getting \"%F\" response returned with status code 301"},
      {"not http", "ICY 200 OK\r\n\r\nmusic", false, true, "Invalid network response!"},
      {"garbage status", "HTTP/1.0 abc\r\n\r\n", false, true, "Invalid network response!"},
      {"body cut short", "HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\nonly ten..", false, false, ""},
      {"headers cut short", "HTTP/1.0 200 OK\r\nServer: x\r\n", false, false, ""},
      {"closed at once", "", false, false, ""},
      {"silent after accept", "", true, false, "Connection timed out"},
      {"silent inside the body", "HTTP/1.0 200 OK\r\n\r\npartial", true, false, "Connection timed out"},
      {"zero byte in the status line", std::string("HTTP/1.0\0 200 OK\r\n\r\nabc", 23), false, true,
       "Invalid network response!"},
      {"control byte in the reason", "HTTP/1.0 200 O\x01K\r\n\r\nabc", false, true, "Invalid network response!"},
      {"longer than announced", "HTTP/1.0 200 OK\r\ncontent-LENGTH: 3\r\n\r\n12345", false, true,
       "The response body is longer than the 3 bytes announced"},
      {"longer than announced, in a later read", "HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\n", false, true,
       "The response body is longer than the 3 bytes announced"},
      {"length with words", "HTTP/1.0 200 OK\r\nContent-Length: 1000 OK\r\n\r\nabc", false, true,
       "Invalid network response! (an invalid or conflicting Content-Length)"},
      {"signed lengths hide a later valid one",
       "HTTP/1.0 200 OK\r\nContent-Length: +1000\r\nContent-Length: 1000\r\n\r\nabc", false, true,
       "Invalid network response! (an invalid or conflicting Content-Length)"},
      {"negative length", "HTTP/1.0 200 OK\r\nContent-Length: -1\r\n\r\nabc", false, true,
       "Invalid network response! (an invalid or conflicting Content-Length)"},
      {"conflicting lengths", "HTTP/1.0 200 OK\r\nContent-Length: 3\r\nContent-Length: 5\r\n\r\nabc", false, true,
       "Invalid network response! (an invalid or conflicting Content-Length)"},
      {"length after a LF CR LF is still read", "HTTP/1.0 200 OK\r\nA: b\n\r\nContent-Length: 10\r\n\r\nabc", false,
       false, "The connection closed after 3 of 10 announced bytes"},
  };
  for (const Case& c : cases) {
    // The body of the "later read" case arrives after the head, a byte at a time.
    const bool later = std::string(c.name).find("later read") != std::string::npos;
    // The dripped bytes come after a head announcing 3, so the fourth is the first one too many
    // and must be noticed although the reads before it were in order.
    rfctest::ScriptedServer server(c.reply, c.silent, later ? "12345" : "", 5ms);
    const fs::path target = qvtest::freshFolder() / "out.txt";
    HttpDownloadOptions options;
    options.idleTimeout = 200ms;
    const Outcome outcome = download(server.port(), "/x", target, options);
    EXPECT_EQ(outcome.errorCalls, 1) << c.name;
    EXPECT_EQ(outcome.completeCalls, 0) << c.name;
    EXPECT_EQ(outcome.threwRuntimeError, c.protocolError) << c.name;
    EXPECT_EQ(outcome.threwString, !c.protocolError) << c.name;
    std::string expected = c.text;
    if (const auto at = expected.find("%F"); at != std::string::npos) expected.replace(at, 2, target.string());
    if (!expected.empty()) {
      EXPECT_EQ(outcome.thrownText, expected) << c.name;
    }
    EXPECT_FALSE(fs::exists(target)) << c.name;
  }
}

TEST(HttpDownloadClient, LocalFailuresAreFailuresAndNeverRemoveForeignFiles) {
  rfctest::ScriptedServer server("HTTP/1.0 200 OK\r\n\r\n" + std::string(100000, 'x'));
  const fs::path folder = qvtest::freshFolder();

  // No server listening.
  const int closedPort = rfctest::freeLoopbackPort();
  Outcome refused = download(closedPort, "/x", folder / "refused.txt");
  EXPECT_TRUE(refused.threwString);
  EXPECT_EQ(refused.errorCalls, 1);
  EXPECT_FALSE(fs::exists(folder / "refused.txt"));

  // Resolving fails before anything is sent (an unknown service name: no look-up leaves
  // this machine); the file made by the constructor is gone.
  boost::asio::io_context io;
  // Built by hand and not by download(), because the file has to be seen between the constructor
  // and run().
  CHttpDownloadClient unresolved(io, "127.0.0.1", "no-such-service-qv", "/x", folder / "unresolved.txt");
  EXPECT_TRUE(fs::exists(folder / "unresolved.txt"));
  int unresolvedErrors = 0;
  unresolved.SetCallbacks([&] { ++unresolvedErrors; }, [] {});
  EXPECT_THROW(io.run(), std::string);
  EXPECT_EQ(unresolvedErrors, 1);
  EXPECT_FALSE(fs::exists(folder / "unresolved.txt"));

  // An output file that cannot be opened: a missing folder, or a folder in the way.
  Outcome unopenable = download(server.port(), "/x", folder / "missing" / "out.txt");
  // The folder was never made. Since download() catches only what run() throws and sets the
  // callbacks after construction, this also requires the client to hold the failure back until
  // run().
  EXPECT_TRUE(unopenable.threwString);
  EXPECT_EQ(unopenable.errorCalls, 1);
  EXPECT_EQ(unopenable.completeCalls, 0);
  fs::create_directory(folder / "in-the-way");
  Outcome directory = download(server.port(), "/x", folder / "in-the-way");
  EXPECT_TRUE(directory.threwString);
  // Removing a path can also delete an empty folder, so clean-up after this failure must leave
  // alone what the client did not make.
  EXPECT_TRUE(fs::is_directory(folder / "in-the-way"));

  // A full disk: the write or the close fails; the link is removed, the device stays.
  fs::create_symlink("/dev/full", folder / "full.txt");
  // On Linux each write to /dev/full fails with ENOSPC, which gives a full disk without filling
  // one.
  Outcome full = download(server.port(), "/x", folder / "full.txt");
  EXPECT_TRUE(full.threwString);
  // The system's reason comes with the file, so that a user knows what to mend.
  EXPECT_EQ(full.thrownText,
            "Cannot write the file \"" + (folder / "full.txt").string() + "\": " + std::strerror(ENOSPC));
  EXPECT_EQ(full.errorCalls, 1);
  EXPECT_EQ(full.completeCalls, 0);
  // symlink_status() looks at the link itself; exists() on the path would follow it and report the
  // device.
  EXPECT_FALSE(fs::exists(fs::symlink_status(folder / "full.txt")));
  EXPECT_TRUE(fs::exists("/dev/full"));
}

// The updater downloads into a file it made in a folder it holds open: the body goes to
// that descriptor, and the file, after a failure too, stays the caller's (neither closed
// nor removed), so that the caller removes it through that same folder.
TEST(HttpDownloadClient, ADownloadIntoADescriptorWritesThereAndLeavesTheFileToItsCaller) {
  // The refusal writes nothing, as the status is judged before the body; the short body leaves its
  // 5 of 9 bytes in place, since clean-up is up to the caller.
  const struct {
    const char* name;
    std::string reply;
    bool completes;
    std::string written;
  } cases[] = {
      {"a body", "HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nabcde", true, "abcde"},
      {"a refusal", "HTTP/1.0 404 Not Found\r\n\r\ngone", false, ""},
      {"a body cut short", "HTTP/1.0 200 OK\r\nContent-Length: 9\r\n\r\nabcde", false, "abcde"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    rfctest::ScriptedServer server(c.reply);
    const fs::path file = qvtest::freshFolder() / "held.part";
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    boost::asio::io_context io;
    bool completed = false;
    {
      // The client lives in an inner block, so its destructor, too, has run when the descriptor
      // and the file are checked. The path given beside the descriptor turns up in the refusal's
      // message.
      CHttpDownloadClient client(io, "127.0.0.1", std::to_string(server.port()), "/x", fd, file, {});
      client.SetCallbacks([] {}, [&] { completed = true; });
      try {
        io.run();
      } catch (const std::string&) {
      } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find(file.string()), std::string::npos) << error.what();
      }
    }
    EXPECT_EQ(completed, c.completes);
    // fcntl() returns -1 for a closed descriptor, and the comparison also shows the close-on-exec
    // flag still as it was set above.
    EXPECT_EQ(::fcntl(fd, F_GETFD), FD_CLOEXEC) << "the descriptor is still open";
    EXPECT_EQ(rfctest::readFile(file), c.written);
    ::close(fd);
  }
}

TEST(HttpDownloadClient, HttpsIsVerifiedAgainstTrustedCertificatesAndHostName) {
  const fs::path folder = qvtest::freshFolder();
  fs::create_directories(folder / "trusted" / "site");
  fs::create_directories(folder / "stranger");
  fs::create_directories(folder / "misnamed");
  fs::copy_file(rfcFolder() / "rfc1.txt", folder / "trusted" / "site" / "rfc1.txt");
  const auto trusted = rfctest::makeLoopbackCertificate(folder / "trusted");
  const auto stranger = rfctest::makeLoopbackCertificate(folder / "stranger");
  const auto misnamed = rfctest::makeLoopbackCertificate(folder / "misnamed", "DNS:elsewhere.example");
  fs::copy_file(trusted.certificate, folder / "trust.pem");
  // A PEM file may hold several certificates. This one lists the trusted and the misnamed one but
  // not the stranger, so each refusal below has a single cause: the stranger's fails on trust, the
  // misnamed one on the host name alone.
  std::ofstream(folder / "trust.pem", std::ios::app) << rfctest::readFile(misnamed.certificate);

  HttpDownloadOptions options;
  options.secure = true;
  options.extraTrustedCertificates = folder / "trust.pem";

  rfctest::PythonHttpServer good(folder / "trusted" / "site", trusted.certificate, trusted.key);
  const Outcome fetched = download(good.port(), "/rfc1.txt", folder / "good.txt", options);
  EXPECT_EQ(fetched.completeCalls, 1) << fetched.thrownText;
  EXPECT_EQ(rfctest::readFile(folder / "good.txt"), rfctest::readFile(rfcFolder() / "rfc1.txt"));

  rfctest::PythonHttpServer untrusted(folder / "trusted" / "site", stranger.certificate, stranger.key);
  const Outcome refused = download(untrusted.port(), "/rfc1.txt", folder / "untrusted.txt", options);
  EXPECT_TRUE(refused.threwString);
  EXPECT_EQ(refused.errorCalls, 1);
  EXPECT_FALSE(fs::exists(folder / "untrusted.txt"));

  rfctest::PythonHttpServer wrongName(folder / "trusted" / "site", misnamed.certificate, misnamed.key);
  const Outcome mismatch = download(wrongName.port(), "/rfc1.txt", folder / "misnamed.txt", options);
  EXPECT_TRUE(mismatch.threwString);
  EXPECT_FALSE(fs::exists(folder / "misnamed.txt"));
}

TEST(HttpDownloadClient, StatusLineAndHeadersTakeAtMostTheHeadLimitInAll) {
  constexpr std::size_t limit = CHttpDownloadClient::kMaximumHeadSize;
  const std::string status = "HTTP/1.0 200 OK\r\n";
  // A head of `size` bytes in all: the status line, one long header, the blank line.
  const auto headOf = [&](std::size_t size) {
    // Takes off 17 bytes of status line, 3 of "X: " and 4 for the header's line end and the blank
    // line: a size of 65536 leaves 65512 letters. Sizes below 24 would wrap the unsigned
    // subtraction.
    return status + "X: " + std::string(size - status.size() - 3 - 4, 'a') + "\r\n\r\n";
  };
  struct Case {
    const char* name;
    std::string reply;
    bool accepted;
  };
  // In the last case both lines hold 32768 letters, within the limit each, but with 22 bytes
  // around them the head comes to 65558. A limit kept for each line alone would let it pass.
  const Case cases[] = {
      {"head exactly at the limit", headOf(limit) + "body", true},
      {"head one byte over the limit", headOf(limit + 1) + "body", false},
      {"endless header line", status + "X: " + std::string(4 * 1024 * 1024, 'a') + "\r\n\r\nbody", false},
      {"endless status line", "HTTP/1.0 200 " + std::string(4 * 1024 * 1024, 'a') + "\r\n\r\nbody", false},
      {"status line and headers each under the limit",
       "HTTP/1.0 200 " + std::string(limit / 2, 'a') + "\r\nX: " + std::string(limit / 2, 'b') + "\r\n\r\nbody", false},
  };
  for (const Case& c : cases) {
    rfctest::ScriptedServer server(c.reply);
    const fs::path target = qvtest::freshFolder() / "out.txt";
    const Outcome outcome = download(server.port(), "/x", target);
    if (c.accepted) {
      EXPECT_EQ(outcome.completeCalls, 1) << c.name << ": " << outcome.thrownText;
      EXPECT_EQ(rfctest::readFile(target), "body") << c.name;
    } else {
      EXPECT_TRUE(outcome.threwRuntimeError) << c.name << ": " << outcome.thrownText;
      EXPECT_EQ(outcome.thrownText, "Invalid network response! (the status line and headers exceed 65536 bytes)")
          << c.name;
      EXPECT_EQ(outcome.errorCalls, 1) << c.name;
      EXPECT_TRUE(outcome.progress.empty()) << c.name;
      EXPECT_FALSE(fs::exists(target)) << c.name;
    }
  }
}

TEST(HttpDownloadClient, ABodyThatDripsFailsWithinOneIdleWindow) {
  // Each byte would re-arm a per-read timer; the window asks for 1 KB per time-out.
  HttpDownloadOptions options;
  options.idleTimeout = 300ms;
  // Sixty bytes at 50 ms apart take about 3 s, while a window of 300 ms sees some six of them, far
  // below the 1 KB asked for.
  rfctest::ScriptedServer dripping("HTTP/1.0 200 OK\r\n\r\n", false, std::string(60, 'x'), 50ms);
  const fs::path target = qvtest::freshFolder() / "out.txt";
  const Outcome outcome = download(dripping.port(), "/x", target, options);
  EXPECT_TRUE(outcome.threwString);
  EXPECT_EQ(outcome.thrownText, "Connection timed out");
  EXPECT_EQ(outcome.errorCalls, 1);
  EXPECT_EQ(outcome.completeCalls, 0);
  ASSERT_FALSE(outcome.progress.empty());
  EXPECT_LT(outcome.progress.back(), 60u);
  EXPECT_FALSE(fs::exists(target));

  // A small body that ends inside its first window is complete, however slowly it came.
  rfctest::ScriptedServer small("HTTP/1.0 200 OK\r\n\r\n", false, "abc", 20ms);
  // Three bytes at 20 ms apart end well inside the 300 ms window. The target is used again, as the
  // failure above left nothing there.
  const Outcome finished = download(small.port(), "/x", target, options);
  EXPECT_EQ(finished.completeCalls, 1) << finished.thrownText;
  EXPECT_EQ(rfctest::readFile(target), "abc");
}

TEST(HttpDownloadClient, AStoppedDownloadLeavesNoFile) {
  rfctest::ScriptedServer silent("HTTP/1.0 200 OK\r\n\r\npartial", true);
  const fs::path target = qvtest::freshFolder() / "out.txt";
  {
    boost::asio::io_context io;
    CHttpDownloadClient client(io, "127.0.0.1", std::to_string(silent.port()), "/x", target);
    std::uint64_t received = 0;
    client.SetProgressCallback([&](std::uint64_t total) {
      received = total;
      io.stop();  // the caller cancels once the body has started
    });
    io.run();
    EXPECT_EQ(received, 7u);
    // stop() makes run() return without an exception, so no failure has been handled and the file
    // is still there.
    EXPECT_TRUE(fs::exists(target));
  }
  // Leaving the block destroyed the client, and that is what removes an unfinished file.
  EXPECT_FALSE(fs::exists(target));
}

TEST(HttpDownloadClient, MaximumSizeRefusesLargerBodiesBeforeWritingThem) {
  struct Case {
    const char* name;
    std::string reply;
    bool silent;  // the server then waits: only the announced length can end it at once
    bool accepted;
    std::string text;
  };
  const std::string ok = "HTTP/1.0 200 OK\r\n";
  // The limit is inclusive: 100 bytes pass and 101 do not. With an announced length the refusal
  // names it; without one only the bytes received can show the excess, so the text gives just the
  // limit.
  const Case cases[] = {
      {"announced larger", ok + "Content-Length: 101\r\n\r\nabc", true, false,
       "The download of 101 bytes is larger than the 100 bytes allowed"},
      {"grows past the limit", ok + "\r\n" + std::string(150, 'x'), false, false,
       "The download is larger than the 100 bytes allowed"},
      {"exactly the limit, announced", ok + "Content-Length: 100\r\n\r\n" + std::string(100, 'x'), false, true, ""},
      {"exactly the limit, not announced", ok + "\r\n" + std::string(100, 'x'), false, true, ""},
  };
  for (const Case& c : cases) {
    rfctest::ScriptedServer server(c.reply, c.silent);
    const fs::path target = qvtest::freshFolder() / "out.txt";
    HttpDownloadOptions options;
    options.maximumSize = 100;
    // Long enough that a time-out should not be what ends the silent case: the announced 101 has
    // to be refused once the head is read.
    options.idleTimeout = 30s;
    const Outcome outcome = download(server.port(), "/x", target, options);
    if (c.accepted) {
      EXPECT_EQ(outcome.completeCalls, 1) << c.name << ": " << outcome.thrownText;
      EXPECT_EQ(fs::file_size(target), 100u) << c.name;
      continue;
    }
    EXPECT_TRUE(outcome.threwRuntimeError) << c.name << ": " << outcome.thrownText;
    EXPECT_EQ(outcome.thrownText, c.text) << c.name;
    EXPECT_EQ(outcome.errorCalls, 1) << c.name;
    EXPECT_TRUE(outcome.progress.empty()) << c.name;  // nothing was written
    EXPECT_FALSE(fs::exists(target)) << c.name;
  }
}

TEST(HttpDownloadClient, ConnectingHasItsOwnTimeOut) {
  // Nobody answers the connect, so it neither succeeds nor is refused and stays pending until a
  // timer ends it.
  rfctest::UnansweringListener gone;
  HttpDownloadOptions options;
  options.connectTimeout = 200ms;
  options.idleTimeout = 60s;  // would hold the connect for a minute if it applied
  const fs::path target = qvtest::freshFolder() / "out.txt";
  const auto started = std::chrono::steady_clock::now();
  const Outcome outcome = download(gone.port(), "/x", target, options);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);  // which timer ended it, not a speed check
  EXPECT_TRUE(outcome.threwString);
  EXPECT_EQ(outcome.thrownText, "Connection timed out");
  EXPECT_EQ(outcome.errorCalls, 1);
  EXPECT_FALSE(fs::exists(target));
}

TEST(HttpMessage, StatusLinesAndLengthsAreReadStrictly) {
  // Blanks or tabs part the fields and the reason may be missing, but the code needs a separator
  // after it, takes no sign and must fit: 99999999999 gives no value and not a wrapped one. Bytes
  // above 0x7F pass in the reason, while control bytes such as 0x7F do not.
  const std::pair<std::string, std::optional<unsigned>> statusLines[] = {
      {"HTTP/1.0 200 OK", 200},
      {"HTTP/1.1 404 Not Found", 404},
      {"HTTP/1.0 200", 200},
      {"HTTP/1.0\t200\tOK", 200},
      {"HTTP/1.0 200 caf\xC3\xA9", 200},
      {std::string("HTTP/1.0\0 200 OK", 17), std::nullopt},
      {"HTTP/1.0 200 O\x7FK", std::nullopt},
      {"HTTP/1.0 200\r", std::nullopt},
      {"HTTP/1.0 200OK", std::nullopt},
      {"HTTP/1.0 +200 OK", std::nullopt},
      {"HTTP/1.0 99999999999 OK", std::nullopt},
      {"HTTP/1.0", std::nullopt},
      {"ICY 200 OK", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [line, code] : statusLines) EXPECT_EQ(net::parseStatusCode(line), code) << line;

  // Three outcomes: valid with a length, valid without one when no length is announced, and
  // invalid, where the length is empty too.
  struct Lengths {
    std::string block;
    bool valid;
    std::optional<std::uint64_t> length;
  };
  // The largest 64-bit value, 18446744073709551615, is accepted; one more is invalid and does not
  // wrap to 0. Names match in either case, and blanks around the number are dropped. Repeated
  // lines pass only when equal, as 12 and 12, yet the list "5, 5" in a single line is refused.
  const Lengths blocks[] = {
      {"", true, std::nullopt},
      {"Server: x\r\n", true, std::nullopt},
      {"Content-Length: 12\r\n", true, 12},
      {"content-length:\t12 \r\nCONTENT-LENGTH: 12\r\n", true, 12},
      {"A: b\n\r\nContent-Length: 7\r\n", true, 7},
      {"Content-Length: 18446744073709551615\r\n", true, 18446744073709551615ull},
      {"Content-Length: 18446744073709551616\r\n", false, std::nullopt},
      {"Content-Length:\r\n", false, std::nullopt},
      {"Content-Length: 0x10\r\n", false, std::nullopt},
      {"Content-Length: 5, 5\r\n", false, std::nullopt},
      {"Content-Length: 5\r\nContent-Length: 6\r\n", false, std::nullopt},
  };
  for (const Lengths& b : blocks) {
    // Takes the header lines alone, without the status line and the closing blank line.
    const net::AnnouncedLength announced = net::announcedContentLength(b.block);
    EXPECT_EQ(announced.valid, b.valid) << b.block;
    EXPECT_EQ(announced.length, b.length) << b.block;
  }
}
