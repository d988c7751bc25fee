// The server back end talking to a misbehaving "server" on loopback: silent, garbage, a
// greeting cut short or randomly damaged. Every connect must fail with a message, within
// the back end's time-outs, and leave the object usable.

#include "database/CMySQLConnect.h"
#include "tests/support/MariaDbTestServer.h"

#include <arpa/inet.h>
#include <atomic>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// Accepts connections on 127.0.0.1 and greets each with fixed bytes (nothing at all when
// empty), then reads whatever comes for a moment and closes.
class GreetingServer {
 public:
  explicit GreetingServer(std::string greeting) : m_greeting(std::move(greeting)) {
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length);
    ::listen(m_listener, 4);
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { serve(); });
  }
  ~GreetingServer() {
    m_stopping = true;
    m_thread.join();
    ::close(m_listener);
  }
  std::string location() const { return "127.0.0.1:" + std::to_string(m_port); }

 private:
  void serve() {
    while (!m_stopping) {
      pollfd waiting{m_listener, POLLIN, 0};
      if (::poll(&waiting, 1, 20) <= 0) continue;
      const int connection = ::accept(m_listener, nullptr, nullptr);
      if (connection < 0) continue;
      if (!m_greeting.empty()) ::send(connection, m_greeting.data(), m_greeting.size(), MSG_NOSIGNAL);
      char buffer[4096];
      for (int i = 0; i < 3 && !m_stopping; ++i) {  // a moment for the client's answer
        pollfd reading{connection, POLLIN, 0};
        if (::poll(&reading, 1, 20) > 0 && ::recv(connection, buffer, sizeof buffer, 0) <= 0) break;
      }
      if (m_greeting.empty()) {
        while (!m_stopping) ::poll(nullptr, 0, 20);  // silent until the client gives up
      }
      ::close(connection);
    }
  }

  std::string m_greeting;
  int m_listener = -1;
  int m_port = 0;
  std::atomic<bool> m_stopping{false};
  std::thread m_thread;
};

// The first packet the real test server sends: its greeting.
std::string realGreeting() {
  const int connection = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(qvtest::mariaDbTestServer().port));
  std::string bytes;
  if (::connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    char buffer[4096];
    auto packetLength = [&] {
      return 4u + (static_cast<unsigned char>(bytes[0]) | static_cast<unsigned char>(bytes[1]) << 8u);
    };
    while (bytes.size() < 4 || bytes.size() < packetLength()) {
      const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      bytes.append(buffer, static_cast<size_t>(got));
    }
  }
  ::close(connection);
  return bytes;
}

// Connects with short time-outs; the connect must fail with a message.
void expectRefused(const std::string& greeting) {
  GreetingServer server(greeting);
  CMySQLConnect db;
  db.SetTimeouts({std::chrono::seconds(1), std::chrono::seconds(1), std::chrono::seconds(1), std::nullopt});
  std::vector<std::string> errors;
  db.SetErrorSink([&](const std::string& text) { errors.push_back(text); });
  EXPECT_FALSE(db.Open(server.location(), "db", "qvtest", "password"));
  EXPECT_EQ(errors.size(), 1u);
  std::vector<ArticleNodeRecord> nodes;
  EXPECT_FALSE(db.LoadArticleTree(nodes));  // still not connected, and still usable
}

TEST(MySQLHostileServer, SilentGarbageAndCutGreetingsFailWithAMessage) {
  const std::string greeting = realGreeting();
  ASSERT_GT(greeting.size(), 40u);
  expectRefused("");
  expectRefused("HTTP/1.1 200 OK\r\n\r\n");
  expectRefused(std::string("\xFF\xFF\xFF\x00", 4) + std::string(64, '\xFF'));  // a 16 MiB packet that never comes
  expectRefused(greeting.substr(0, 4));
  expectRefused(greeting.substr(0, greeting.size() / 2));
}

TEST(MySQLHostileServer, RandomlyDamagedGreetingsFailWithAMessage) {
  const std::string greeting = realGreeting();
  ASSERT_GT(greeting.size(), 40u);
  std::mt19937 random(20261217);
  for (int round = 0; round < 40; ++round) {
    std::string damaged = greeting;
    const int changes = 1 + static_cast<int>(random() % 6);
    for (int i = 0; i < changes; ++i) damaged[random() % damaged.size()] = static_cast<char>(random() % 256);
    SCOPED_TRACE(round);
    expectRefused(damaged);
  }
}

}  // namespace
