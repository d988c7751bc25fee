// The https transport as the main program reaches it: from the module beside the program,
// loaded when the first https address is fetched. This program links no TLS library. It
// is built twice: beside the program, where the module is (QV_MODULE_BESIDE), and in the
// tests' folder, where none is (the case there also puts a damaged library in its place).

#include "net/CHttpDownloadClient.h"
#include "net/TlsTransport.h"
#include "platform/ProgramPaths.h"
#include "tests/support/LoopbackServers.h"
#include "tests/support/TestEnvironment.h"

#include <boost/asio/write.hpp>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <random>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ::testing::HasSubstr;

namespace {

// What one download ended with.
struct Outcome {
  int errorCalls = 0;
  int completeCalls = 0;
  bool threw = false;
  std::string thrownText;
};

Outcome download(int port, const fs::path& localFile, bool secure, const fs::path& trusted = {},
                 std::chrono::milliseconds idleTimeout = 2s) {
  net::HttpDownloadOptions options;
  options.secure = secure;
  options.extraTrustedCertificates = trusted;
  options.idleTimeout = idleTimeout;
  Outcome outcome;
  boost::asio::io_context io;
  net::CHttpDownloadClient client(io, "127.0.0.1", std::to_string(port), "/rfc1.txt", localFile, options);
  client.SetCallbacks([&] { ++outcome.errorCalls; }, [&] { ++outcome.completeCalls; });
  try {
    io.run();
  } catch (const std::string& text) {
    outcome.threw = true;
    outcome.thrownText = text;
  } catch (const std::runtime_error& error) {
    outcome.threw = true;
    outcome.thrownText = error.what();
  }
  return outcome;
}

// A folder served over http and over https with a certificate for 127.0.0.1.
struct Site {
  fs::path folder = qvtest::freshFolder();
  fs::path original = qvtest::dataFolder() / "rfc" / "rfc1.txt";
  rfctest::TestCertificate certificate;

  Site() {
    fs::create_directories(folder / "site");
    fs::copy_file(original, folder / "site" / "rfc1.txt");
    certificate = rfctest::makeLoopbackCertificate(folder);
  }
};

#if QV_MODULE_BESIDE

// Whether a library of that name is in the process now (it is not loaded by asking).
bool isLoaded(const char* library) {
  void* handle = ::dlopen(library, RTLD_NOW | RTLD_NOLOAD);
  if (handle) ::dlclose(handle);
  return handle != nullptr;
}

const std::string kModulePath = (platform::programFolder() / net::kTlsModuleName).string();

TEST(TlsModule, TheFirstHttpsDownloadLoadsTheModuleBesideTheProgramAndVerifiesThePeer) {
  Site site;
  rfctest::PythonHttpServer plain(site.folder / "site");
  EXPECT_EQ(download(plain.port(), site.folder / "plain.txt", false).completeCalls, 1);
  EXPECT_FALSE(isLoaded(kModulePath.c_str()));
  EXPECT_FALSE(isLoaded("libssl.so.3"));

  rfctest::PythonHttpServer secure(site.folder / "site", site.certificate.certificate, site.certificate.key);
  const Outcome fetched = download(secure.port(), site.folder / "secure.txt", true, site.certificate.certificate);
  EXPECT_EQ(fetched.completeCalls, 1) << fetched.thrownText;
  EXPECT_EQ(fetched.errorCalls, 0);
  EXPECT_EQ(qvtest::readFile(site.folder / "secure.txt"), qvtest::readFile(site.original));
  EXPECT_TRUE(isLoaded(kModulePath.c_str()));
  EXPECT_TRUE(isLoaded("libssl.so.3"));

  // Through the module too, a certificate nobody trusts is refused and nothing is kept.
  const Outcome refused = download(secure.port(), site.folder / "refused.txt", true);
  EXPECT_TRUE(refused.threw);
  EXPECT_THAT(refused.thrownText, HasSubstr("certificate verify failed"));
  EXPECT_EQ(refused.errorCalls, 1);
  EXPECT_FALSE(fs::exists(site.folder / "refused.txt"));
}

// Accepts one connection on 127.0.0.1 and at once sends `reply`, then closes it, or with
// `hold` keeps it open until the server goes.
class ImmediatePeer {
 public:
  ImmediatePeer(std::string reply, bool hold) : m_reply(std::move(reply)), m_hold(hold) {
    m_thread = std::thread([this] { serve(); });
  }
  ~ImmediatePeer() {
    m_release.set_value();
    ::shutdown(m_acceptor.native_handle(), SHUT_RDWR);  // ends an accept still waiting
    m_thread.join();
  }
  int port() const { return m_acceptor.local_endpoint().port(); }

 private:
  void serve() {
    boost::system::error_code ignored;
    boost::asio::ip::tcp::socket connection(m_io);
    m_acceptor.accept(connection, ignored);
    if (!connection.is_open()) return;
    boost::asio::write(connection, boost::asio::buffer(m_reply), ignored);
    if (m_hold) m_release.get_future().wait();
  }

  std::string m_reply;
  bool m_hold;
  boost::asio::io_context m_io;
  boost::asio::ip::tcp::acceptor m_acceptor{m_io, {boost::asio::ip::address_v4::loopback(), 0}};
  std::promise<void> m_release;
  std::thread m_thread;
};

TEST(TlsModule, PeersThatDoNotSpeakTlsFailTheDownloadCleanlyAndInTime) {
  Site site;
  const fs::path target = site.folder / "hostile.txt";
  auto expectFailure = [&](const Outcome& outcome, const std::string& what) {
    EXPECT_TRUE(outcome.threw) << what;
    EXPECT_FALSE(outcome.thrownText.empty()) << what;
    EXPECT_EQ(outcome.errorCalls, 1) << what;
    EXPECT_EQ(outcome.completeCalls, 0) << what;
    EXPECT_FALSE(fs::exists(target)) << what;
    return outcome.thrownText;
  };

  // The handshake's time-out closes the socket under the module's pending read.
  rfctest::ScriptedServer silent("", true);
  EXPECT_EQ(expectFailure(download(silent.port(), target, true, site.certificate.certificate, 300ms), "silent"),
            "Connection timed out");

  struct Peer {
    const char* what;
    std::string reply;
    bool hold;
  };
  std::mt19937 random(20261217);
  std::vector<Peer> peers = {
      {"answers in plain http", "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok", false},
      {"sends a record header and closes", std::string("\x16\x03\x03\x40\x00", 5), false},
      {"sends a record header and stays", std::string("\x16\x03\x03\x40\x00", 5), true},
  };
  for (int round = 0; round < 4; ++round) {
    std::string noise(1 + random() % 3000, '\0');
    for (char& byte : noise) byte = static_cast<char>(random());
    peers.push_back({"sends random bytes", noise, round % 2 == 0});
  }
  for (const Peer& peer : peers) {
    ImmediatePeer server(peer.reply, peer.hold);
    expectFailure(download(server.port(), target, true, site.certificate.certificate, 300ms), peer.what);
  }
}

#else

// An https download fails as any download does, naming the module and why; an http
// download does not need the module.
void expectHttpsFailsAndHttpWorks(const Site& site, const std::string& reasonPart) {
  rfctest::PythonHttpServer secure(site.folder / "site", site.certificate.certificate, site.certificate.key);
  const Outcome failed = download(secure.port(), site.folder / "secure.txt", true, site.certificate.certificate);
  EXPECT_TRUE(failed.threw);
  EXPECT_THAT(failed.thrownText, HasSubstr("The https transport could not be loaded: "));
  EXPECT_THAT(failed.thrownText, HasSubstr(net::kTlsModuleName));
  EXPECT_THAT(failed.thrownText, HasSubstr(reasonPart));
  EXPECT_EQ(failed.errorCalls, 1);
  EXPECT_EQ(failed.completeCalls, 0);
  EXPECT_FALSE(fs::exists(site.folder / "secure.txt"));

  rfctest::PythonHttpServer plain(site.folder / "site");
  EXPECT_EQ(download(plain.port(), site.folder / "plain.txt", false).completeCalls, 1);
  EXPECT_EQ(qvtest::readFile(site.folder / "plain.txt"), qvtest::readFile(site.original));
  fs::remove(site.folder / "plain.txt");
}

// One case, so that no other process of this program sees the file put beside it.
TEST(TlsModule, AMissingOrDamagedModuleFailsTheHttpsDownloadWithAClearMessage) {
  const fs::path beside = platform::programFolder() / net::kTlsModuleName;
  ASSERT_FALSE(fs::exists(beside));
  struct Removal {
    fs::path path;
    ~Removal() { fs::remove(path); }
  } removal{beside};
  Site site;

  expectHttpsFailsAndHttpWorks(site, "No such file");

  // Damaged: an ELF header and then nothing sensible.
  std::ofstream(beside, std::ios::binary) << std::string(
                                                 "\x7f"
                                                 "ELF\x02\x01\x01",
                                                 7)
                                          << std::string(200, '\xee');
  expectHttpsFailsAndHttpWorks(site, beside.string());
}

#endif

}  // namespace
