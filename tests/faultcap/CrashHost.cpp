// A small host for the crash library: it loads <its own folder>/libfaultcap.so by
// absolute path, as the programs do, and then crashes in the way its argument names.
// Exit status 3 means the library could not be loaded; 4 a mode it does not know; 6 that
// tracing could not be refused.

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <mutex>
#include <stdexcept>
#include <string>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

int* volatile g_nowhere = nullptr;
volatile int g_zero = 0;
std::atomic<int> g_sink{0};

__attribute__((noinline)) void writeThroughNull() { *g_nowhere = 1; }

__attribute__((noinline)) void writeThroughNullOnWorker() { *g_nowhere = 2; }

__attribute__((noinline)) void abortOnPurpose() { std::abort(); }

__attribute__((noinline)) void throwUncaught() { throw std::runtime_error("nobody catches this"); }

__attribute__((noinline)) int divideByZero() { return 7 / g_zero; }

__attribute__((noinline)) void hitBreakpoint() { asm volatile("int3"); }

__attribute__((noinline)) void executeIllegalInstruction() { asm volatile("ud2"); }

__attribute__((noinline)) int recurseWithoutEnd(int depth) {
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  if (depth < 0) return 0;  // never: keeps the compiler from calling this endless
  const int deeper = recurseWithoutEnd(depth + 1);
  return deeper + frame[0];
}

// Reads a page of a file that was cut short after it was mapped.
__attribute__((noinline)) int readBeyondTruncatedFile() {
  char name[] = "/tmp/crashhost-XXXXXX";
  const int fd = ::mkstemp(name);
  ::unlink(name);
  if (fd < 0 || ::ftruncate(fd, 4096) != 0) return 0;
  auto* page = static_cast<volatile char*>(::mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0));
  if (::ftruncate(fd, 0) != 0) return 0;
  return page[0];
}

std::string ownFolder() {
  std::string path(4096, '\0');
  const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
  path.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
  return path.substr(0, path.rfind('/'));
}

// Threads that wait until the process ends, so a dump has more than one thread to show.
void startIdleThreads(int count) {
  static std::mutex lock;
  static std::condition_variable never;
  for (int i = 0; i < count; ++i) {
    std::thread([] {
      std::unique_lock<std::mutex> hold(lock);
      never.wait(hold, [] { return false; });
    }).detach();
  }
}

// Two threads that crash at the same moment: one writes through null, one aborts.
void crashTwoThreadsAtOnce() {
  std::atomic<int> ready{0};
  auto startTogether = [&ready] {
    ready.fetch_add(1);
    while (ready.load() < 2) {
    }
  };
  std::thread first([&] {
    startTogether();
    writeThroughNullOnWorker();
  });
  std::thread second([&] {
    startTogether();
    abortOnPurpose();
  });
  first.join();
  second.join();
}

void onWorker(void (*crash)()) { std::thread(crash).join(); }

// As a strict container profile does: ptrace and process_vm_readv fail with EPERM, here
// and in every child.
bool refuseTracing() {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_ptrace, 2, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_process_vm_readv, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA)),
  };
  sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

void overflowOnWorker() { g_sink = recurseWithoutEnd(0); }

int crash(const std::string& mode, const char* extra) {
  if (mode == "null-write")
    writeThroughNull();
  else if (mode == "abort")
    abortOnPurpose();
  else if (mode == "uncaught")
    throwUncaught();
  else if (mode == "divide")
    g_sink = divideByZero();
  else if (mode == "breakpoint")
    hitBreakpoint();
  else if (mode == "illegal")
    executeIllegalInstruction();
  else if (mode == "bus")
    g_sink = readBeyondTruncatedFile();
  else if (mode == "stack-overflow")
    g_sink = recurseWithoutEnd(0);
  else if (mode == "kill")
    ::kill(::getpid(), SIGSEGV);
  else if (mode == "raise")
    ::raise(extra != nullptr ? std::atoi(extra) : SIGSEGV);
  else if (mode == "worker") {
    startIdleThreads(3);
    onWorker(writeThroughNullOnWorker);
  } else if (mode == "worker-without-tracing") {
    if (!refuseTracing()) return 6;
    startIdleThreads(3);
    onWorker(writeThroughNullOnWorker);
  } else if (mode == "worker-stack-overflow")
    onWorker(overflowOnWorker);
  else if (mode == "two-at-once")
    crashTwoThreadsAtOnce();
  else if (mode == "open-descriptor") {
    // A descriptor the program left open across exec, as a program's own files may be.
    if (::dup2(::open("/dev/null", O_RDONLY), 50) != 50) return 6;
    writeThroughNull();
  } else
    return 4;
  // A signal sent with kill may take a moment to arrive.
  std::this_thread::sleep_for(std::chrono::seconds(30));
  return 5;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 4;
  const std::string library = ownFolder() + "/libfaultcap.so";
  if (::dlopen(library.c_str(), RTLD_NOW) == nullptr) {
    std::fprintf(stderr, "%s\n", ::dlerror());
    return 3;
  }
  return crash(argv[1], argc > 2 ? argv[2] : nullptr);
}
