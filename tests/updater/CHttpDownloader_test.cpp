// Downloads from real servers on loopback, with the boxes recorded.

#include "updater/CHttpDownloader.h"

#include "tests/support/LoopbackServers.h"
#include "tests/support/TestEnvironment.h"
#include "tests/updater/RecordingMessages.h"

#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Two seconds without data end a transfer, which keeps a stalled server from holding up the tests.
net::HttpDownloadOptions quickOptions() {
  net::HttpDownloadOptions options;
  options.idleTimeout = 2s;
  return options;
}

TEST(CHttpDownloader, FetchesAFileWithARisingRunningTotal) {
  const fs::path folder = qvtest::freshFolder();
  fs::create_directories(folder / "site" / "app");
  const std::string content(300000, 'z');
  std::ofstream(folder / "site" / "app" / "tool.bin") << content;
  rfctest::PythonHttpServer server(folder / "site");
  updatertest::RecordingMessages messages;
  CHttpDownloader downloader(&messages, quickOptions());
  std::vector<std::uint64_t> totals;
  // The callback gets the total so far, not the size of the latest piece, so the values can be
  // compared directly with the file size below.
  downloader.SetProgressCallback([&](std::uint64_t total) { totals.push_back(total); });
  ASSERT_TRUE(downloader.Download("127.0.0.1", std::to_string(server.port()), "/app/tool.bin", folder / "out.bin"));
  EXPECT_EQ(qvtest::readFile(folder / "out.bin"), content);
  // Stops the test here if there was no progress at all, since back() on an empty vector is
  // undefined.
  ASSERT_FALSE(totals.empty());
  // Equal neighbours pass this check: the total may repeat but must never fall.
  EXPECT_TRUE(std::is_sorted(totals.begin(), totals.end()));
  EXPECT_EQ(totals.back(), content.size());
  EXPECT_TRUE(messages.shown().empty());
}

TEST(CHttpDownloader, DownloadUrlTakesTheAddressPortAndSchemeOfTheUrl) {
  const fs::path folder = qvtest::freshFolder();
  fs::create_directories(folder / "site");
  std::ofstream(folder / "site" / "filelist.xml") << "<update update=\"true\"/>";
  fs::create_directories(folder / "tls");
  // A certificate made for this test is in no trust store, so https works only for a downloader
  // that is told to trust it.
  const auto certificate = rfctest::makeLoopbackCertificate(folder / "tls");
  rfctest::PythonHttpServer plain(folder / "site");
  // Serves the same folder as the plain server on a port of its own, so the scheme and port must
  // both come from the URL for each download to succeed.
  rfctest::PythonHttpServer secure(folder / "site", certificate.certificate, certificate.key);

  CHttpDownloader overHttp(nullptr, quickOptions());
  ASSERT_TRUE(overHttp.DownloadUrl(plain.address() + "filelist.xml", folder / "plain.xml"));
  EXPECT_EQ(qvtest::readFile(folder / "plain.xml"), "<update update=\"true\"/>");

  auto trusting = quickOptions();
  // Adds the certificate for this downloader only; the one further down uses the plain options and
  // must fail against the same server.
  trusting.extraTrustedCertificates = certificate.certificate;
  CHttpDownloader overHttps(nullptr, trusting);
  ASSERT_TRUE(overHttps.DownloadUrl(secure.address("https") + "filelist.xml", folder / "secure.xml"));
  EXPECT_EQ(qvtest::readFile(folder / "secure.xml"), "<update update=\"true\"/>");

  // The same https server without trusting its certificate: refused, nothing kept.
  updatertest::RecordingMessages messages;
  CHttpDownloader untrusting(&messages, quickOptions());
  EXPECT_FALSE(untrusting.DownloadUrl(secure.address("https") + "filelist.xml", folder / "refused.xml"));
  EXPECT_FALSE(fs::exists(folder / "refused.xml"));
}

TEST(CHttpDownloader, ProtocolFailuresAreShownAndNetworkFailuresAreNot) {
  const fs::path folder = qvtest::freshFolder();
  struct Case {
    std::string reply;
    bool shown;
  };
  // An answer that is wrong as HTTP is shown: an error status, or a greeting from another
  // protocol. A connection that ends early, here 5000 of 100000 announced bytes, is not.
  const Case cases[] = {
      {"HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n", true},
      {"SSH-2.0-OpenSSH\r\n\r\n", true},
      // The server stops in the middle of the announced body.
      {"HTTP/1.0 200 OK\r\nContent-Length: 100000\r\n\r\n" + std::string(5000, 'x'), false},
  };
  for (const auto& c : cases) {
    rfctest::ScriptedServer server(c.reply);
    updatertest::RecordingMessages messages;
    CHttpDownloader downloader(&messages, quickOptions());
    EXPECT_FALSE(downloader.Download("127.0.0.1", std::to_string(server.port()), "/f", folder / "out"));
    // Checked for every case, including the one where 5000 bytes did arrive: a partial download
    // must not be left under the final name.
    EXPECT_FALSE(fs::exists(folder / "out")) << c.reply.substr(0, 20);
    const auto shown = messages.shown();
    ASSERT_EQ(shown.size(), c.shown ? 1u : 0u) << c.reply.substr(0, 20);
    if (c.shown) {
      EXPECT_EQ(shown[0].icon, updater::MessageIcon::Error);
    }
  }
  // A refused connection, an output that cannot be opened and an address the splitter
  // refuses: false without a box.
  updatertest::RecordingMessages messages;
  // Nothing is meant to listen on this port, so the connection is refused at once.
  const int closedPort = rfctest::freeLoopbackPort();
  EXPECT_FALSE(CHttpDownloader(&messages, quickOptions())
                   .Download("127.0.0.1", std::to_string(closedPort), "/f", folder / "out"));
  // This reply is complete and correct, so the only thing that can fail is opening the output in a
  // folder that doesn't exist.
  rfctest::ScriptedServer server("HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok");
  EXPECT_FALSE(CHttpDownloader(&messages, quickOptions())
                   .Download("127.0.0.1", std::to_string(server.port()), "/f", folder / "no" / "such" / "out"));
  // One URL has a scheme that isn't supported, the other an empty host. Both must fail quietly.
  EXPECT_FALSE(CHttpDownloader(&messages, quickOptions()).DownloadUrl("ftp://127.0.0.1/f", folder / "out"));
  EXPECT_FALSE(CHttpDownloader(&messages, quickOptions()).DownloadUrl("http:///f", folder / "out"));
  // The four downloads above share one recorder, so a box from any of them would show up here.
  EXPECT_TRUE(messages.shown().empty());
  // The missing output folder must not be created on the way to failing.
  EXPECT_FALSE(fs::exists(folder / "no"));
}

}  // namespace
