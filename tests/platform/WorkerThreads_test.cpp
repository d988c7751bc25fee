// Works run side by side: each runs once, on a thread or, when none can be had, on the
// caller's; what a work throws comes back to the caller; no thread outlives its owner.

#include "platform/WorkerThreads.h"

#include "tests/support/RefusingThreads.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <fstream>
#include <future>
#include <iterator>
#include <gtest/gtest.h>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {

using platform::WorkerThreads;

struct Threads {
  const char* what;
  platform::ThreadStarter start;
  std::size_t given;  // how many threads the starter gives
};

std::vector<Threads> threadSupplies() {
  return {{"every thread given", platform::startThread, SIZE_MAX},
          {"no thread given", qvtest::refusingThreads(0), 0},
          {"no memory for a thread", qvtest::refusingThreads(0, qvtest::Refusal::kNoMemory), 0},
          {"the first thread only", qvtest::refusingThreads(1), 1},
          {"memory for the first thread only", qvtest::refusingThreads(1, qvtest::Refusal::kNoMemory), 1}};
}

TEST(WorkerThreads, EveryWorkRunsOnceWithOrWithoutAThreadOfItsOwn) {
  for (const Threads& threads : threadSupplies()) {
    std::vector<std::atomic<int>> runs(4);
    std::vector<std::thread::id> ranOn(runs.size());
    WorkerThreads workers(threads.start);
    for (std::size_t i = 0; i < runs.size(); ++i)
      workers.run([&runs, &ranOn, i] {
        ++runs[i];
        ranOn[i] = std::this_thread::get_id();
      });
    workers.wait();
    for (std::size_t i = 0; i < runs.size(); ++i) EXPECT_EQ(runs[i], 1) << threads.what << " " << i;
    const std::thread::id caller = std::this_thread::get_id();
    const auto onCaller = static_cast<std::size_t>(std::count(ranOn.begin(), ranOn.end(), caller));
    EXPECT_EQ(onCaller, runs.size() - std::min(threads.given, runs.size())) << threads.what;
  }
}

TEST(WorkerThreads, WhatAWorkThrowsComesBackToTheCallerInTheOrderRun) {
  for (const Threads& threads : threadSupplies()) {
    std::atomic<int> finished{0};
    WorkerThreads workers(threads.start);
    workers.run([&finished] { ++finished; });
    workers.run([] { throw std::bad_alloc(); });
    workers.run([] { throw std::runtime_error("second"); });
    workers.run([&finished] { ++finished; });
    EXPECT_THROW(workers.wait(), std::bad_alloc) << threads.what;
    EXPECT_EQ(finished, 2) << threads.what;
    // Each failure is told once: the works are done with.
    EXPECT_NO_THROW(workers.wait()) << threads.what;
  }
}

// Whether a thread of this process is asleep, waiting for something (state S in its stat).
bool asleep(pid_t thread) {
  std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
  const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t nameEnd = text.rfind(')');
  return nameEnd != std::string::npos && nameEnd + 2 < text.size() && text[nameEnd + 2] == 'S';
}

TEST(WorkerThreads, ACallerThatUnwindsWaitsForItsThreadsFirst) {
  // The work ends only once its owner is gone, or once the caller sleeps, as it does while
  // it waits for the thread to end. An owner that let its thread go on would be gone first.
  const pid_t caller = static_cast<pid_t>(::syscall(SYS_gettid));
  std::atomic<bool> ownerGone{false};
  std::atomic<bool> outlivedItsOwner{false};
  std::promise<void> ended;
  std::promise<void> unwinding;
  try {
    struct Gone {
      std::atomic<bool>& flag;
      ~Gone() { flag = true; }
    } gone{ownerGone};
    WorkerThreads workers;
    workers.run([&, started = unwinding.get_future().share()] {
      started.wait();  // still running when the caller throws
      while (!ownerGone && !asleep(caller)) std::this_thread::yield();
      outlivedItsOwner = ownerGone.load();
      ended.set_value();
    });
    unwinding.set_value();
    throw std::runtime_error("the caller fails");
  } catch (const std::runtime_error&) {
  }
  ended.get_future().wait();
  EXPECT_FALSE(outlivedItsOwner);
}

}  // namespace
