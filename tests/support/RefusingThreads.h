#pragma once
// A thread starter that gives the first `granted` threads and then refuses, as the system does
// when its threads or memory run out: std::system_error with EAGAIN, as std::thread throws
// when no thread can be had, or std::bad_alloc, when there is no memory for its start.

#include "platform/WorkerThreads.h"

#include <atomic>
#include <memory>
#include <new>
#include <system_error>

namespace qvtest {

enum class Refusal { kNoThread, kNoMemory };

inline platform::ThreadStarter refusingThreads(int granted = 0, Refusal refusal = Refusal::kNoThread) {
  auto left = std::make_shared<std::atomic<int>>(granted);
  return [left, refusal](std::function<void()> work) {
    if (left->fetch_sub(1) <= 0) {
      if (refusal == Refusal::kNoMemory) throw std::bad_alloc();
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    }
    return platform::startThread(std::move(work));
  };
}

}  // namespace qvtest
