#pragma once
// Works run side by side on threads of their own, and joined on every path: when the owner
// goes, also while an exception unwinds, so no thread outlives what it reads.
//
// A work that gets no thread (whatever starting one throws: see tryStartThread) runs on the
// calling thread instead, there and then.
// What a work throws, on whichever thread, is kept and thrown again by wait() on the caller's
// thread: it never ends the program.
//
// One thread owns a WorkerThreads: run() and wait() are called from the thread that made it.

#include <functional>
#include <future>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace platform {

// Starts a work on a new thread and hands the thread back; throws when no thread can be had.
// Tests pass one that refuses.
using ThreadStarter = std::function<std::thread(std::function<void()>)>;

// The system's threads.
std::thread startThread(std::function<void()> work);

// The one way the program starts a thread: calls `start`, which starts one and hands it back
// (a std::thread, a boost::thread, a std::future of std::async). Anything it throws means
// that no thread runs: std::system_error when the system has no more threads, std::bad_alloc
// when there is no memory for one or for the copy of its work, boost's thread_resource_error.
// Answers the thread, or nothing; the caller then has the work done another way, and must
// keep what it needs for that outside `start`, which may have dropped its copy.
template <class Start>
auto tryStartThread(Start&& start) noexcept -> std::optional<decltype(std::forward<Start>(start)())> {
  try {
    return std::forward<Start>(start)();
  } catch (...) {
    return std::nullopt;
  }
}

// Starts the work on a thread from `start` that runs on by itself (detached); false when
// none could be had (see tryStartThread), and the work has not run.
bool startDetached(const ThreadStarter& start, std::function<void()> work);

class WorkerThreads {
 public:
  explicit WorkerThreads(ThreadStarter start = startThread);
  // Joins every thread still running; what their works threw is dropped.
  ~WorkerThreads();
  WorkerThreads(const WorkerThreads&) = delete;
  WorkerThreads& operator=(const WorkerThreads&) = delete;

  // Runs the work on a thread of its own, or on this one when none can be had.
  void run(std::function<void()> work);
  // Waits for every work run so far; throws the first exception one of them threw, in the
  // order they were run. The works are done with either way.
  void wait();

 private:
  void joinAll();

  ThreadStarter m_start;
  std::vector<std::thread> m_threads;
  std::vector<std::future<void>> m_results;  // one per work, in the order run
};

}  // namespace platform
