#pragma once
// The process's crash handler. Installing it prepares everything a crash needs (paths,
// an alternate signal stack for the installing thread, the scratch memory) and takes over
// the fatal signals; destroying it gives back the actions and the stack it replaced.
//
// On a fatal signal the first crashing thread writes a Minidump under a fresh uuid name
// beside the program (through a child that stops the other threads with ptrace, or with
// the crashing thread alone where ptrace is refused), moves it to "<program>.dmp", starts
// "<program folder>/faultpost" with the program's file name in that folder, and re-raises
// the signal with its default action so the process ends by it. Where the dump cannot be
// written beside the program, it goes to the user's state folders (CrashPaths) and the
// reporter starts there. A dump that was not written whole is removed, so the last good
// one stays; where no dump could be written, the reporter does not start. Other threads that crash meanwhile wait for
// that end. Nothing on the crash path allocates; failures are not reported.

#include "faultcap/CrashPaths.h"

#include <csignal>
#include <cstddef>
#include <sys/types.h>

namespace faultcap {

struct CrashScratch;

// The signals that end a program with a crash: uncaught exceptions, pure virtual calls and
// fortify failures all come here through abort().
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
constexpr std::size_t kFatalSignalCount = sizeof kFatalSignals / sizeof kFatalSignals[0];

class CrashHandler {
 public:
  // Installs the handler for the running program; null when it cannot be prepared (then
  // nothing was changed).
  static CrashHandler* install();
  ~CrashHandler();
  CrashHandler(const CrashHandler&) = delete;
  CrashHandler& operator=(const CrashHandler&) = delete;

 private:
  CrashHandler(CrashPaths paths, CrashScratch* scratch, void* altStack, std::size_t altStackSize);
  void takeOverSignals();

  static void onSignal(int signal, siginfo_t* info, void* context);
  void handleCrash(int signal, const siginfo_t& info, const ucontext_t& context);
  bool writeDumpIn(DumpFolder& folder);
  bool dumpThroughChild(int fd);
  bool dumpInChild(int fd);
  bool dumpHere(int fd);
  void OnMinidumpWritten(const DumpFolder* written);
  void startReporter(const char* workingFolder);
  static void reraiseWithDefaultAction(int signal, ucontext_t* context);

  CrashPaths m_paths;
  char* m_reporterArguments[3];
  CrashScratch* m_scratch;
  void* m_altStack;
  std::size_t m_altStackSize;
  stack_t m_savedAltStack{};
  bool m_altStackInstalled = false;
  pid_t m_installingThread;
  struct sigaction m_savedActions[kFatalSignalCount];
};

}  // namespace faultcap
