#pragma once
// A thread starter that gives the first `granted` threads and then refuses, as the system does
// when its threads or memory run out: std::system_error with EAGAIN, like std::thread.

#include "platform/WorkerThreads.h"

#include <atomic>
#include <memory>
#include <system_error>

namespace qvtest {

inline platform::ThreadStarter refusingThreads(int granted = 0) {
  auto left = std::make_shared<std::atomic<int>>(granted);
  return [left](std::function<void()> work) {
    if (left->fetch_sub(1) <= 0)
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    return platform::startThread(std::move(work));
  };
}

}  // namespace qvtest
