#pragma once
// Works run side by side on threads of their own, and joined on every path: when the owner
// goes, also while an exception unwinds, so no thread outlives what it reads.
//
// A work that gets no thread (the system refuses one with std::system_error, as std::thread
// does when threads or memory run out) runs on the calling thread instead, there and then.
// What a work throws, on whichever thread, is kept and thrown again by wait() on the caller's
// thread: it never ends the program.
//
// One thread owns a WorkerThreads: run() and wait() are called from the thread that made it.

#include <functional>
#include <future>
#include <thread>
#include <vector>

namespace platform {

// Starts a work on a new thread and hands the thread back; throws std::system_error when no
// thread can be had. Tests pass one that refuses.
using ThreadStarter = std::function<std::thread(std::function<void()>)>;

// The system's threads.
std::thread startThread(std::function<void()> work);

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
