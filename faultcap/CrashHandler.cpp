#include "faultcap/CrashHandler.h"

#include "faultcap/CpuContext.h"
#include "faultcap/CrashScratch.h"
#include "faultcap/MemoryReader.h"
#include "faultcap/MinidumpWriter.h"
#include "faultcap/ProcessMaps.h"
#include "faultcap/SignalSafe.h"
#include "faultcap/ThreadSuspender.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace faultcap {

namespace {

// The handler runs on this stack in the installing thread, so a stack overflow there
// still gets its dump.
constexpr std::size_t kMinAltStackSize = 64 * 1024;
// How long the process waits for its dumping child before it gives up on the dump.
constexpr int kDumpTimeoutMilliseconds = 20000;
// How long the child waits to be allowed to trace its parent.
constexpr int kGoAheadTimeoutMilliseconds = 2000;

std::atomic<CrashHandler*> s_installed{nullptr};
std::atomic<bool> s_crashEntered{false};

void* mapMemory(std::size_t size) {
  void* memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  return memory == MAP_FAILED ? nullptr : memory;
}

// The alternate stack with an inaccessible page below it: a handler that ran off its end
// faults there (and ends the process) instead of writing over a neighbouring mapping.
void* mapAltStack(std::size_t size) {
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  auto* memory = static_cast<char*>(mapMemory(size + page));
  if (memory == nullptr) return nullptr;
  ::mprotect(memory, page, PROT_NONE);
  return memory + page;
}

void unmapAltStack(void* stack, std::size_t size) {
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  ::munmap(static_cast<char*>(stack) - page, size + page);
}

std::size_t altStackSize() {
  const long wanted = ::sysconf(_SC_SIGSTKSZ) * 4;
  return wanted > static_cast<long>(kMinAltStackSize) ? static_cast<std::size_t>(wanted) : kMinAltStackSize;
}

// Waits until `fd` has data or its writer closed it; false on time-out.
bool waitReadable(int fd, int timeoutMilliseconds) {
  const std::int64_t deadline = monotonicMilliseconds() + timeoutMilliseconds;
  for (;;) {
    const std::int64_t left = deadline - monotonicMilliseconds();
    if (left <= 0) return false;
    pollfd watch{fd, POLLIN, 0};
    const int ready = ::poll(&watch, 1, static_cast<int>(left));
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
}

void closeBoth(int pipe[2]) {
  ::close(pipe[0]);
  ::close(pipe[1]);
}

}  // namespace

CrashHandler* CrashHandler::install() {
  std::optional<CrashPaths> paths = CrashPaths::forRunningProgram();
  if (!paths) return nullptr;
  auto* scratch = static_cast<CrashScratch*>(mapMemory(sizeof(CrashScratch)));
  if (scratch == nullptr) return nullptr;
  const std::size_t stackSize = altStackSize();
  void* stack = mapAltStack(stackSize);
  if (stack == nullptr) {
    ::munmap(scratch, sizeof(CrashScratch));
    return nullptr;
  }
  auto* handler = new CrashHandler(std::move(*paths), scratch, stack, stackSize);
  s_installed.store(handler);
  handler->takeOverSignals();
  return handler;
}

CrashHandler::CrashHandler(CrashPaths paths, CrashScratch* scratch, void* altStack, std::size_t altStackSize)
    : m_paths(std::move(paths)),
      m_reporterArguments{m_paths.reporter.data(), m_paths.fileName.data(), nullptr},
      m_scratch(scratch),
      m_altStack(altStack),
      m_altStackSize(altStackSize),
      m_installingThread(::gettid()) {}

void CrashHandler::takeOverSignals() {
  stack_t stack{};
  stack.ss_sp = m_altStack;
  stack.ss_size = m_altStackSize;
  m_altStackInstalled = ::sigaltstack(&stack, &m_savedAltStack) == 0;

  struct sigaction action {};
  action.sa_sigaction = &CrashHandler::onSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  // With every fatal signal blocked in the handler, a fault inside it ends the process
  // with the default action instead of entering the handler again.
  sigemptyset(&action.sa_mask);
  for (int signal : kFatalSignals) sigaddset(&action.sa_mask, signal);
  for (std::size_t i = 0; i < kFatalSignalCount; ++i) ::sigaction(kFatalSignals[i], &action, &m_savedActions[i]);
}

CrashHandler::~CrashHandler() {
  for (std::size_t i = 0; i < kFatalSignalCount; ++i) ::sigaction(kFatalSignals[i], &m_savedActions[i], nullptr);
  s_installed.store(nullptr);
  // Only the installing thread runs on our stack; from any other thread the stack stays
  // mapped, since that thread may still need it.
  stack_t current{};
  const bool ours = ::sigaltstack(nullptr, &current) == 0 && current.ss_sp == m_altStack;
  if (m_altStackInstalled && ours && ::gettid() == m_installingThread) {
    stack_t restored = m_savedAltStack;
    restored.ss_flags &= SS_DISABLE;
    if (::sigaltstack(&restored, nullptr) == 0) unmapAltStack(m_altStack, m_altStackSize);
  }
  ::munmap(m_scratch, sizeof(CrashScratch));
}

void CrashHandler::onSignal(int signal, siginfo_t* info, void* context) {
  auto* signalContext = static_cast<ucontext_t*>(context);
  CrashHandler* handler = s_installed.load();
  if (handler != nullptr) {
    if (s_crashEntered.exchange(true)) {
      // Another thread is writing the dump; the process ends by its signal.
      for (;;) sleepMilliseconds(1000);
    }
    handler->handleCrash(signal, *info, *signalContext);
  }
  reraiseWithDefaultAction(signal, signalContext);
}

void CrashHandler::handleCrash(int signal, const siginfo_t& info, const ucontext_t& context) {
  CrashContext& crash = m_scratch->crash;
  crash.signal = signal;
  crash.code = info.si_code;
  crash.address = reinterpret_cast<std::uint64_t>(info.si_addr);
  crash.pid = ::getpid();
  crash.tid = ::gettid();
  contextFromSignal(context, crash.context);

  // A file size limit would end the process (or the dumping child) with SIGXFSZ at the
  // first write past it; ignored, the write fails instead and the dump is given up.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction savedFileSizeAction {};
  ::sigaction(SIGXFSZ, &ignore, &savedFileSizeAction);
  const DumpFolder* written = nullptr;
  for (DumpFolder& folder : m_paths.dumpFolders) {
    if (writeDumpIn(folder)) {
      written = &folder;
      break;
    }
  }
  ::sigaction(SIGXFSZ, &savedFileSizeAction, nullptr);
  OnMinidumpWritten(written);
}

// Writes the dump under its uuid name in `folder`; true when all of it reached the file.
// Otherwise the file is removed again.
bool CrashHandler::writeDumpIn(DumpFolder& folder) {
  if (folder.madeWhenNeeded) makeFolders(folder.folder.data());
  writeUuidText(&folder.rawDump[folder.uuidOffset]);
  const int fd = ::open(folder.rawDump.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // fsync and close are where a file system that delays its writes reports a full disk.
  bool written = dumpThroughChild(fd) && ::fsync(fd) == 0;
  written = ::close(fd) == 0 && written;
  if (!written) ::unlink(folder.rawDump.c_str());
  return written;
}

// The child stops the other threads with ptrace, which a thread cannot do to its own
// process. It is started with _Fork: fork() would run the program's atfork handlers.
// The child says on the `done` pipe whether it wrote the whole dump: its exit status may
// not reach us, where the program lets the system reap its children.
bool CrashHandler::dumpThroughChild(int fd) {
  int done[2];
  int goAhead[2];
  if (::pipe2(done, O_CLOEXEC) != 0) return dumpHere(fd);
  if (::pipe2(goAhead, O_CLOEXEC) != 0) {
    closeBoth(done);
    return dumpHere(fd);
  }
  const pid_t child = ::_Fork();
  if (child == 0) {
    ::close(done[0]);
    ::close(goAhead[1]);
    waitReadable(goAhead[0], kGoAheadTimeoutMilliseconds);
    const char result = dumpInChild(fd) ? 1 : 0;
    writeAll(done[1], &result, 1);
    ::_exit(0);
  }
  ::close(done[1]);
  ::close(goAhead[0]);
  if (child < 0) {
    ::close(done[0]);
    ::close(goAhead[1]);
    return dumpHere(fd);
  }
  // Where Yama restricts ptrace to ancestors, the child needs our leave.
  ::prctl(PR_SET_PTRACER, child, 0, 0, 0);
  const char go = 1;
  writeAll(goAhead[1], &go, 1);
  ::close(goAhead[1]);
  // The child's end of `done` closes when it exits. Waiting on the pipe, and on our own
  // child by its pid, does not race the program's own reaping of children.
  char result = 0;
  if (waitReadable(done[0], kDumpTimeoutMilliseconds)) {
    while (::read(done[0], &result, 1) < 0 && errno == EINTR) {
    }
  } else {
    ::kill(child, SIGKILL);
  }
  ::close(done[0]);
  ::waitpid(child, nullptr, __WALL);
  return result == 1;
}

bool CrashHandler::dumpInChild(int fd) {
  const pid_t crashed = m_scratch->crash.pid;
  // Our copy of the crashed process holds the crashing thread's stack and the modules'
  // headers as they were; the other threads ran on until stopped, so their stacks are
  // read from the crashed process itself.
  const MemoryReader own(::getpid(), *m_scratch);
  const MemoryReader target(crashed, *m_scratch);
  ProcessMaps::load(crashed, own, *m_scratch);
  ThreadSuspender suspender(*m_scratch);
  suspender.stopAll(crashed, m_scratch->crash.tid);
  const bool written = MinidumpWriter(fd, *m_scratch, own, target).write();
  suspender.releaseAll();
  return written;
}

bool CrashHandler::dumpHere(int fd) {
  const MemoryReader own(::getpid(), *m_scratch);
  ProcessMaps::load(::getpid(), own, *m_scratch);
  m_scratch->stoppedCount = 0;
  return MinidumpWriter(fd, *m_scratch, own, own).write();
}

// The reporter starts only after a crash whose dump was written whole, in the folder that
// holds it: started after a crash that wrote none, it would find and report an older dump.
// The rename replaces an older dump in one step, and only when a whole new one was
// written: a crash that could not write its dump leaves the last one in place. The move is
// not checked: a dump that cannot be moved keeps its uuid name, beside where the reporter
// starts.
void CrashHandler::OnMinidumpWritten(const DumpFolder* written) {
  if (written == nullptr) return;
  ::rename(written->rawDump.c_str(), written->destination.c_str());
  startReporter(written->folder.c_str());
}

// Where the system has no close_range, the descriptors below this are closed one by one.
constexpr int kFallbackDescriptorLimit = 4096;

void CrashHandler::startReporter(const char* workingFolder) {
  const pid_t child = ::vfork();
  if (child != 0) return;
  // The child must not run our handler, and starts with no signal blocked: a mask
  // survives execve, and ours blocks the fatal signals.
  struct sigaction defaultAction {};
  defaultAction.sa_handler = SIG_DFL;
  for (int signal : kFatalSignals) ::sigaction(signal, &defaultAction, nullptr);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  // The reporter gets the standard streams only: the program's files and sockets that were
  // not opened close-on-exec would stay held by it after the crash.
  if (::close_range(3, ~0U, 0) != 0) {
    for (int fd = 3; fd < kFallbackDescriptorLimit; ++fd) ::close(fd);
  }
  if (::chdir(workingFolder) == 0) ::execve(m_reporterArguments[0], m_reporterArguments, environ);
  ::_exit(127);
}

// Returning "handled" would run the faulting instruction again, and a signal sent with
// kill or an int3 trap would leave the process running: the signal is sent again to this
// thread with its default action, and ends the process once the handler returns.
void CrashHandler::reraiseWithDefaultAction(int signal, ucontext_t* context) {
  struct sigaction defaultAction {};
  defaultAction.sa_handler = SIG_DFL;
  ::sigaction(signal, &defaultAction, nullptr);
  sigdelset(&context->uc_sigmask, signal);
  ::tgkill(::getpid(), ::gettid(), signal);
}

}  // namespace faultcap
