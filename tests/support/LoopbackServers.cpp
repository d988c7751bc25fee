#include "tests/support/LoopbackServers.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace rfctest {

namespace fs = std::filesystem;

namespace {

sockaddr_in loopbackAddress(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// Port 0 asks the kernel for a free port, which portOf can then read back. The caller owns the
// returned descriptor.
int boundLoopbackSocket(int port) {
  const int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int yes = 1;
  ::setsockopt(descriptor, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  const sockaddr_in address = loopbackAddress(port);
  if (::bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(descriptor);
    throw std::runtime_error("cannot bind a loopback socket");
  }
  return descriptor;
}

int portOf(int descriptor) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  ::getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &length);
  return ntohs(address.sin_port);
}

bool answersOn(int port) {
  const int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_in address = loopbackAddress(port);
  const bool connected = ::connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(descriptor);
  return connected;
}

pid_t spawn(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  // The pointers borrow the strings in `arguments`, which outlive the spawn call; the cast is
  // there because posix_spawnp takes non-const char pointers.
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
    throw std::runtime_error("cannot start " + arguments.front());
  return pid;
}

// The server binds a port of the kernel's choosing itself and reports it on standard
// output: a port picked first and bound later could be taken meanwhile by another test
// program's server, whose answers would then reach this test.
const char kServerScript[] = R"(import http.server, ssl, sys, functools
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=sys.argv[1])
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
if len(sys.argv) > 3:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[2], sys.argv[3])
    server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
)";

// Starts the program with its standard output going into `output`.
pid_t spawnWithOutput(const std::vector<std::string>& arguments, int output) {
  std::vector<char*> argv;
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copy on descriptor 1 does not inherit close-on-exec, so the child keeps its standard
  // output even though the pipe ends themselves close on exec.
  posix_spawn_file_actions_adddup2(&actions, output, 1);
  pid_t pid = -1;
  const int result = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (result != 0) throw std::runtime_error("cannot start " + arguments.front());
  return pid;
}

// The first line the server writes (its port), waiting at most `timeout`; 0 when none.
int readReportedPort(int input, std::chrono::milliseconds timeout) {
  std::string line;
  // One fixed deadline covers the whole line, so output arriving in pieces cannot extend the wait.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (line.find('\n') == std::string::npos) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd ready{input, POLLIN, 0};
    // The remaining time is checked first because a negative timeout would make poll wait without
    // limit.
    if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) return 0;
    char buffer[64];
    const ssize_t got = ::read(input, buffer, sizeof buffer);
    // A read of 0 means the write end is closed, as when the child exits before printing, so this
    // gives up without using the rest of the timeout.
    if (got <= 0) return 0;
    line.append(buffer, static_cast<size_t>(got));
  }
  // atoi stops at the newline: "40123\n" gives 40123, and text that is not a number gives 0, the
  // same as no answer.
  return std::atoi(line.c_str());
}

}  // namespace

// The socket is closed before returning, so the port was free at that moment but is not reserved.
int freeLoopbackPort() {
  const int descriptor = boundLoopbackSocket(0);
  const int port = portOf(descriptor);
  ::close(descriptor);
  return port;
}

bool runProgram(const std::vector<std::string>& arguments) {
  const pid_t pid = spawn(arguments);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A program ended by a signal counts as failed, just like a nonzero exit code.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

PythonHttpServer::PythonHttpServer(const fs::path& folder, const fs::path& certificate, const fs::path& key) {
  // With -c, Python sets sys.argv[0] to "-c", so the folder is argv[1]. A certificate and key make
  // the length 4, which passes the script's `> 3` test and turns on TLS; without them it is 2.
  std::vector<std::string> arguments{"python3", "-c", kServerScript, folder.string()};
  if (!certificate.empty()) {
    arguments.push_back(certificate.string());
    arguments.push_back(key.string());
  }
  int pipeEnds[2];
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe");
  // The parent must close its own write end after this, or the read would never see end of file if
  // the child died.
  m_pid = spawnWithOutput(arguments, pipeEnds[1]);
  ::close(pipeEnds[1]);
  m_port = readReportedPort(pipeEnds[0], std::chrono::seconds(30));
  ::close(pipeEnds[0]);
  // On success the child stays running for the destructor to stop. A constructor that throws gets
  // no destructor call, so the failure path has to end and reap the child itself.
  if (m_port > 0 && answersOn(m_port)) return;
  ::kill(m_pid, SIGTERM);
  int status = 0;
  ::waitpid(m_pid, &status, 0);
  throw std::runtime_error("the loopback HTTP server did not start");
}

PythonHttpServer::~PythonHttpServer() {
  if (m_pid > 0) {
    ::kill(m_pid, SIGTERM);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
  }
}

std::string PythonHttpServer::address(const std::string& scheme) const {
  return scheme + "://127.0.0.1:" + std::to_string(m_port) + "/";
}

ScriptedServer::ScriptedServer(std::string reply, bool silentAfterReply)
    : m_reply(std::move(reply)), m_silentAfterReply(silentAfterReply) {
  m_listener = boundLoopbackSocket(0);
  ::listen(m_listener, 16);
  m_port = portOf(m_listener);
  // Started last, because serve() uses the listener at once. The socket is already listening, so
  // clients can connect as soon as the constructor returns.
  m_thread = std::thread([this] { serve(); });
}

ScriptedServer::~ScriptedServer() {
  // The thread must be joined before the descriptors are closed, since it still uses them until
  // then.
  m_stopping = true;
  m_thread.join();
  for (const int connection : m_heldConnections) ::close(connection);
  ::close(m_listener);
}

std::string ScriptedServer::address() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }

std::vector<std::string> ScriptedServer::requests() const {
  // Returns a copy under the lock, as the server thread may be appending meanwhile.
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_requests;
}

void ScriptedServer::serve() {
  while (!m_stopping) {
    pollfd waiting{m_listener, POLLIN, 0};
    // The 20 ms limit lets the loop notice m_stopping even when no client connects. Connections
    // are answered one at a time.
    if (::poll(&waiting, 1, 20) <= 0) continue;
    const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection >= 0) answer(connection);
  }
}

void ScriptedServer::answer(int connection) {
  std::string head;
  char buffer[4096];
  // Reading ends at the blank line after the headers; body bytes are kept only if they arrived in
  // the same read. A client that hangs up early still has its partial request recorded.
  while (head.find("\r\n\r\n") == std::string::npos && !m_stopping) {
    pollfd waiting{connection, POLLIN, 0};
    if (::poll(&waiting, 1, 20) <= 0) continue;
    const ssize_t count = ::recv(connection, buffer, sizeof buffer, 0);
    if (count <= 0) break;
    head.append(buffer, static_cast<std::size_t>(count));
  }
  {
    // Recorded before the reply goes out, so a client that has received the reply will find its
    // request in requests().
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requests.push_back(head);
  }
  ::send(connection, m_reply.data(), m_reply.size(), MSG_NOSIGNAL);
  // Holding the connection open leaves the client waiting for more data instead of seeing end of
  // file.
  if (m_silentAfterReply)
    m_heldConnections.push_back(connection);
  else
    ::close(connection);
}

TestCertificate makeLoopbackCertificate(const fs::path& folder, const std::string& subjectAltName) {
  TestCertificate made{folder / "certificate.pem", folder / "key.pem"};
  const bool ok = runProgram({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                              "/CN=quirevault test", "-addext", "subjectAltName=" + subjectAltName, "-keyout",
                              made.key.string(), "-out", made.certificate.string()});
  if (!ok) throw std::runtime_error("openssl could not make a certificate");
  return made;
}

}  // namespace rfctest
