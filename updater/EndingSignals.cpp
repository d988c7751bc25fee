/*
 * Carries ending signals from the signal handler to the event loop through a pipe. The constructor
 * sets up pipe, notifier and handlers in that order, and the destructor takes them down in
 * reverse; both ends of the pipe are shared with the handler through a global.
 */
#include "updater/EndingSignals.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace updater {

namespace {

constexpr std::array<int, 3> kEndingSignals{SIGTERM, SIGINT, SIGHUP};

// The pipe's ends; the handler sees only these, set before it is installed.
int g_pipe[2] = {-1, -1};

void onSignal(int signal) {
  // The interrupted code may be about to read errno, which the write can change.
  const int saved = errno;
  const unsigned char number = static_cast<unsigned char>(signal);
  // A full pipe drops the byte: signals already waiting end the program all the same.
  [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &number, 1);
  errno = saved;
}

void setAction(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : kEndingSignals) ::sigaction(signal, &action, nullptr);
}

}  // namespace

EndingSignals::EndingSignals(Handler handler) : m_handler(std::move(handler)) {
  // O_NONBLOCK serves both ends: the handler never waits on a full pipe, and the loop in `Read`
  // stops once the pipe is empty.
  if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  m_notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
  QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { Read(); });
  setAction(onSignal);
}

EndingSignals::~EndingSignals() {
  if (!m_notifier) return;
  // Done before the pipe is closed, so that no handler writes to a closed descriptor.
  setAction(SIG_DFL);
  m_notifier.reset();
  ::close(g_pipe[0]);
  ::close(g_pipe[1]);
  g_pipe[0] = g_pipe[1] = -1;
}

void EndingSignals::Read() {
  unsigned char number = 0;
  while (::read(g_pipe[0], &number, 1) == 1) {
    if (m_handler) m_handler(number);
  }
}

std::string EndingSignals::nameOf(int signal) {
  switch (signal) {
    case SIGTERM:
      return "SIGTERM";
    case SIGINT:
      return "SIGINT";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "signal " + std::to_string(signal);
  }
}

}  // namespace updater
