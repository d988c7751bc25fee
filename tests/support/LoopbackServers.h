#pragma once
// Servers on 127.0.0.1 for the download tests: a real HTTP server (python3's
// http.server, optionally behind TLS) over a folder, and a scripted server of our own
// that answers every connection with fixed bytes, then closes or stays silent.

#include "tests/support/TestEnvironment.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace rfctest {

// A free TCP port on 127.0.0.1 (bound once and released).
int freeLoopbackPort();

// python3 -m http.server on 127.0.0.1 serving `folder`; with a certificate and key it
// speaks TLS. Ready when constructed; stopped and reaped when destroyed.
class PythonHttpServer {
 public:
  explicit PythonHttpServer(const std::filesystem::path& folder, const std::filesystem::path& certificate = {},
                            const std::filesystem::path& key = {});
  ~PythonHttpServer();
  PythonHttpServer(const PythonHttpServer&) = delete;
  PythonHttpServer& operator=(const PythonHttpServer&) = delete;

  int port() const { return m_port; }
  std::string address(const std::string& scheme = "http") const;  // "http://127.0.0.1:<port>/"

 private:
  int m_port = 0;
  pid_t m_pid = -1;
};

// Answers every connection with `reply`, then sends `drip` one byte per `dripInterval`;
// then closes, or with `silentAfterReply` keeps the connection open without sending
// anything until the server stops. A client that goes away ends the answer.
class ScriptedServer {
 public:
  explicit ScriptedServer(std::string reply, bool silentAfterReply = false, std::string drip = {},
                          std::chrono::milliseconds dripInterval = std::chrono::milliseconds(0));
  ~ScriptedServer();
  ScriptedServer(const ScriptedServer&) = delete;
  ScriptedServer& operator=(const ScriptedServer&) = delete;

  int port() const { return m_port; }
  std::string address() const;
  // The request heads received so far, in arrival order.
  std::vector<std::string> requests() const;

 private:
  void serve();
  void answer(int connection);

  bool sendAll(int connection, const std::string& bytes);
  void drip(int connection);

  std::string m_reply;
  bool m_silentAfterReply;
  std::string m_drip;
  std::chrono::milliseconds m_dripInterval;
  int m_listener = -1;
  int m_port = 0;
  std::atomic<bool> m_stopping{false};
  mutable std::mutex m_mutex;
  std::vector<std::string> m_requests;
  std::vector<int> m_heldConnections;
  std::thread m_thread;
};

// A listening socket that never accepts, its queue filled: a connect to it gets no
// answer at all (the kernel drops the SYN), as from a host that has gone away.
class UnansweringListener {
 public:
  UnansweringListener();
  ~UnansweringListener();
  UnansweringListener(const UnansweringListener&) = delete;
  UnansweringListener& operator=(const UnansweringListener&) = delete;

  int port() const { return m_port; }

 private:
  int m_listener = -1;
  int m_port = 0;
  std::vector<int> m_queued;
};

// A self-signed certificate and key for 127.0.0.1 (made with the openssl tool).
struct TestCertificate {
  std::filesystem::path certificate;
  std::filesystem::path key;
};
TestCertificate makeLoopbackCertificate(const std::filesystem::path& folder,
                                        const std::string& subjectAltName = "IP:127.0.0.1");

// Runs a program with arguments (no shell) and waits; true on exit status 0.
bool runProgram(const std::vector<std::string>& arguments);

using qvtest::readFile;

}  // namespace rfctest
