#include "platform/WorkerThreads.h"

#include <memory>
#include <utility>

namespace platform {

std::thread startThread(std::function<void()> work) { return std::thread(std::move(work)); }

bool startDetached(const ThreadStarter& start, std::function<void()> work) {
  std::optional<std::thread> thread = tryStartThread([&start, &work] { return start(std::move(work)); });
  if (thread) thread->detach();
  return thread.has_value();
}

WorkerThreads::WorkerThreads(ThreadStarter start) : m_start(std::move(start)) {}

WorkerThreads::~WorkerThreads() { joinAll(); }

void WorkerThreads::run(std::function<void()> work) {
  // The task keeps what the work throws in its future, so nothing leaves the thread.
  auto task = std::make_shared<std::packaged_task<void()>>(std::move(work));
  m_results.push_back(task->get_future());
  std::optional<std::thread> thread = tryStartThread([this, &task] {
    // Room first, so that a started thread always finds its place.
    m_threads.reserve(m_threads.size() + 1);
    return m_start([task] { (*task)(); });
  });
  if (thread)
    m_threads.push_back(std::move(*thread));
  else
    (*task)();
}

void WorkerThreads::wait() {
  joinAll();
  std::vector<std::future<void>> results = std::move(m_results);
  m_results.clear();
  for (std::future<void>& result : results) result.get();
}

void WorkerThreads::joinAll() {
  for (std::thread& thread : m_threads)
    if (thread.joinable()) thread.join();
  m_threads.clear();
}

}  // namespace platform
