#include "net/CHttpDownloadClient.h"

#include "net/HttpMessage.h"
#include "tests/support/LoopbackServers.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <stdexcept>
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
  bool threwString = false;
  bool threwRuntimeError = false;
  std::string thrownText;
};

Outcome download(int port, const std::string& path, const fs::path& localFile, HttpDownloadOptions options = {},
                 const std::string& host = "127.0.0.1") {
  if (options.idleTimeout == std::chrono::seconds(60)) options.idleTimeout = 2s;
  Outcome outcome;
  boost::asio::io_context io;
  CHttpDownloadClient client(io, host, std::to_string(port), path, localFile, options);
  client.SetCallbacks([&] { ++outcome.errorCalls; }, [&] { ++outcome.completeCalls; });
  client.SetProgressCallback([&](std::uint64_t total) { outcome.progress.push_back(total); });
  try {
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
  EXPECT_TRUE(std::is_sorted(outcome.progress.begin(), outcome.progress.end(), std::less_equal<std::uint64_t>()) &&
              std::adjacent_find(outcome.progress.begin(), outcome.progress.end()) == outcome.progress.end());
  EXPECT_EQ(outcome.progress.back(), fs::file_size(rfcFolder() / "rfc5661.txt"));
}

TEST(HttpDownloadClient, RequestTargetEscapesBlanksControlAndNonAsciiBytesOnly) {
  struct Case {
    std::string path;
    std::string target;
  };
  const Case cases[] = {
      {"/rfc docs/rfc1.txt", "/rfc%20docs/rfc1.txt"},
      {"/a\r\nX-Injected: 1", "/a%0D%0AX-Injected:%201"},
      {"/t\x01\x7f", "/t%01%7F"},
      {"/caf\xc3\xa9?q=1&r=%41#f", "/caf%C3%A9?q=1&r=%41#f"},
  };
  for (const Case& c : cases) EXPECT_EQ(net::escapeRequestTarget(c.path), c.target) << c.path;

  rfctest::ScriptedServer server("HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok");
  const fs::path target = qvtest::freshFolder() / "out.txt";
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
  const Case cases[] = {
      {"http/1.1 with an empty body", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", ""},
      {"no header lines at all", "HTTP/1.0 200 OK\r\n\r\nplain\r\nbody", "plain\r\nbody"},
      {"no length announced", std::string("HTTP/1.0 200 OK\r\nServer: x\r\n\r\nA\nB\r\n\x00\xff", 37),
       std::string("A\nB\r\n\x00\xff", 7)},
      {"longer than announced", "HTTP/1.0 200 OK\r\ncontent-LENGTH: 3\r\n\r\n12345", "12345"},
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
  };
  for (const Case& c : cases) {
    rfctest::ScriptedServer server(c.reply, c.silent);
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
  CHttpDownloadClient unresolved(io, "127.0.0.1", "no-such-service-qv", "/x", folder / "unresolved.txt");
  EXPECT_TRUE(fs::exists(folder / "unresolved.txt"));
  int unresolvedErrors = 0;
  unresolved.SetCallbacks([&] { ++unresolvedErrors; }, [] {});
  EXPECT_THROW(io.run(), std::string);
  EXPECT_EQ(unresolvedErrors, 1);
  EXPECT_FALSE(fs::exists(folder / "unresolved.txt"));

  // An output file that cannot be opened: a missing folder, or a folder in the way.
  Outcome unopenable = download(server.port(), "/x", folder / "missing" / "out.txt");
  EXPECT_TRUE(unopenable.threwString);
  EXPECT_EQ(unopenable.errorCalls, 1);
  EXPECT_EQ(unopenable.completeCalls, 0);
  fs::create_directory(folder / "in-the-way");
  Outcome directory = download(server.port(), "/x", folder / "in-the-way");
  EXPECT_TRUE(directory.threwString);
  EXPECT_TRUE(fs::is_directory(folder / "in-the-way"));

  // A full disk: the write or the close fails; the link is removed, the device stays.
  fs::create_symlink("/dev/full", folder / "full.txt");
  Outcome full = download(server.port(), "/x", folder / "full.txt");
  EXPECT_TRUE(full.threwString);
  EXPECT_EQ(full.errorCalls, 1);
  EXPECT_EQ(full.completeCalls, 0);
  EXPECT_FALSE(fs::exists(fs::symlink_status(folder / "full.txt")));
  EXPECT_TRUE(fs::exists("/dev/full"));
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
