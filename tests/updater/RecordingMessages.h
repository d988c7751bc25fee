#pragma once
// A message sink for engine tests: records every box and answers from a queue (the
// first button when the queue is empty).

#include "updater/UserMessages.h"

#include <deque>
#include <mutex>
#include <vector>

namespace updatertest {

class RecordingMessages : public updater::UserMessages {
 public:
  updater::MessageAnswer show(const updater::UserMessage& message) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_shown.push_back(message);
    if (!m_answers.empty()) {
      const auto answer = m_answers.front();
      m_answers.pop_front();
      return answer;
    }
    return message.buttons == updater::MessageButtons::YesNo ? updater::MessageAnswer::Yes : updater::MessageAnswer::Ok;
  }

  void answerNext(updater::MessageAnswer answer) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_answers.push_back(answer);
  }
  std::vector<updater::UserMessage> shown() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_shown;
  }

 private:
  mutable std::mutex m_mutex;
  std::vector<updater::UserMessage> m_shown;
  std::deque<updater::MessageAnswer> m_answers;
};

}  // namespace updatertest
