// Loading and unloading the crash library in this test program: it takes over the fatal
// signals on an alternate stack, and gives back exactly what it found.
#include "platform/VersionInfo.h"
#include "tests/faultcap/HostRun.h"
#include "tests/support/TestEnvironment.h"

#include <array>
#include <csignal>
#include <cstdio>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <memory>
#include <set>

namespace {

constexpr std::array<int, 7> kFatalSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

// glibc adds this flag (its return trampoline) to every action it installs.
constexpr int kRestorerFlag = 0x04000000;

void previousSegvHandler(int) {}

struct SavedAction {
  int signal;
  struct sigaction action;
};

std::vector<SavedAction> currentActions() {
  std::vector<SavedAction> actions;
  for (int signal : kFatalSignals) {
    SavedAction saved{signal, {}};
    ::sigaction(signal, nullptr, &saved.action);
    actions.push_back(saved);
  }
  return actions;
}

void expectSameAction(const struct sigaction& a, const struct sigaction& b) {
  EXPECT_EQ(reinterpret_cast<void*>(a.sa_handler), reinterpret_cast<void*>(b.sa_handler));
  EXPECT_EQ(a.sa_flags & ~kRestorerFlag, b.sa_flags & ~kRestorerFlag);
  for (int signal : kFatalSignals) EXPECT_EQ(sigismember(&a.sa_mask, signal), sigismember(&b.sa_mask, signal));
}

TEST(LibraryLoadTest, LoadingTakesOverTheFatalSignalsAndUnloadingGivesThemBack) {
  // What a host may have set up before: a handler of its own, an ignored signal.
  struct sigaction own {};
  own.sa_handler = &previousSegvHandler;
  sigemptyset(&own.sa_mask);
  sigaddset(&own.sa_mask, SIGBUS);
  struct sigaction restoreSegv {
  }, restoreTrap{};
  ASSERT_EQ(::sigaction(SIGSEGV, &own, &restoreSegv), 0);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGTRAP, &ignore, &restoreTrap), 0);
  const std::vector<SavedAction> before = currentActions();
  stack_t stackBefore{};
  ASSERT_EQ(::sigaltstack(nullptr, &stackBefore), 0);

  void* library = ::dlopen(QV_FAULTCAP_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << ::dlerror();
  for (const SavedAction& saved : currentActions()) {
    SCOPED_TRACE(saved.signal);
    EXPECT_EQ(saved.action.sa_flags & (SA_SIGINFO | SA_ONSTACK), SA_SIGINFO | SA_ONSTACK);
    EXPECT_NE(reinterpret_cast<void*>(saved.action.sa_sigaction), reinterpret_cast<void*>(&previousSegvHandler));
    for (int signal : kFatalSignals) EXPECT_TRUE(sigismember(&saved.action.sa_mask, signal)) << signal;
  }
  stack_t stackLoaded{};
  ASSERT_EQ(::sigaltstack(nullptr, &stackLoaded), 0);
  EXPECT_FALSE(stackLoaded.ss_flags & SS_DISABLE);
  EXPECT_GE(stackLoaded.ss_size, 16384u);

  using Placeholder = int (*)();
  const auto placeholder = reinterpret_cast<Placeholder>(::dlsym(library, "_Z27ExceptionHandlerHolderplacev"));
  ASSERT_NE(placeholder, nullptr);
  EXPECT_EQ(placeholder(), 0);

  ASSERT_EQ(::dlclose(library), 0);
  const std::vector<SavedAction> after = currentActions();
  for (std::size_t i = 0; i < before.size(); ++i) {
    SCOPED_TRACE(before[i].signal);
    expectSameAction(after[i].action, before[i].action);
  }
  stack_t stackAfter{};
  ASSERT_EQ(::sigaltstack(nullptr, &stackAfter), 0);
  EXPECT_EQ(stackAfter.ss_sp, stackBefore.ss_sp);
  EXPECT_EQ(stackAfter.ss_flags, stackBefore.ss_flags);

  ::sigaction(SIGSEGV, &restoreSegv, nullptr);
  ::sigaction(SIGTRAP, &restoreTrap, nullptr);
}

TEST(LibraryLoadTest, TheLibraryCarriesTheProgramVersion) {
  EXPECT_EQ(platform::updater::GetFileVersionString(QV_FAULTCAP_LIBRARY), QV_PROJECT_VERSION);
}

// Its crash path may use nothing that allocates or locks: no library of the project
// (they bring Qt, SQLite and OpenSSL), only the C and C++ runtimes.
TEST(LibraryLoadTest, TheLibraryNeedsOnlyTheRuntimes) {
  const std::string listing = qvtest::freshFolder() / "needed.txt";
  faultcaptest::RunOptions options;
  options.output = listing;
  ASSERT_TRUE(faultcaptest::runProgram({"readelf", "-d", "-W", QV_FAULTCAP_LIBRARY}, options).finished);
  const std::string text = qvtest::readFile(listing);
  const std::set<std::string> runtimes = {"libstdc++.so.6", "libm.so.6", "libgcc_s.so.1", "libc.so.6",
                                          "ld-linux-x86-64.so.2"};
  std::size_t needed = 0;
  for (std::size_t at = text.find("Shared library: ["); at != std::string::npos;
       at = text.find("Shared library: [", at + 1)) {
    const std::size_t start = at + 17;
    const std::string name = text.substr(start, text.find(']', start) - start);
    EXPECT_TRUE(runtimes.count(name)) << name;
    ++needed;
  }
  EXPECT_GT(needed, 0u) << text;
}

}  // namespace
