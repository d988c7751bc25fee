#pragma once
// The signals that ask a program to end (SIGTERM, SIGINT, SIGHUP) turned into a call on the
// GUI thread, so that the updater ends them as it ends a cancelled update instead of dying
// in the middle of one. The handler only writes the signal's number into a pipe (all a
// handler may safely do); a socket notifier reads it in the event loop and calls the
// owner's function there, which must then end the program. Signals that arrive while the
// GUI thread is busy (a check, a rollback) are taken when it is back in its event loop.
//
// One object at a time, made and destroyed on the GUI thread; while it lives those signals
// no longer end the process by themselves. Its destruction puts the default actions back.

#include <functional>
#include <memory>
#include <string>

class QSocketNotifier;

namespace updater {

class EndingSignals {
 public:
  using Handler = std::function<void(int signal)>;

  explicit EndingSignals(Handler handler);
  ~EndingSignals();
  EndingSignals(const EndingSignals&) = delete;
  EndingSignals& operator=(const EndingSignals&) = delete;

  // Whether the handlers are in place (false when no pipe could be made: the signals
  // then keep their default actions).
  bool active() const { return m_notifier != nullptr; }

  // "SIGTERM", "SIGINT", "SIGHUP"; "signal <n>" for any other.
  static std::string nameOf(int signal);
  // The exit status of a program ended by `signal`, as a shell reports it: 128 + its number.
  static int exitStatusOf(int signal) { return 128 + signal; }

 private:
  void Read();

  Handler m_handler;
  std::unique_ptr<QSocketNotifier> m_notifier;
};

}  // namespace updater
