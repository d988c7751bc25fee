/*
 * Collects the failures of a run so that only the first is shown at once. Begin sets where
 * messages go and clears the counts, Add records from then on, and Listing reads the texts without
 * changing them, while TakeSummary reports the later ones and resets. A mutex guards the shared
 * state.
 */
#include "updater/RunFailures.h"

#include "updater/UserMessages.h"

namespace updater {

void RunFailures::Begin(UserMessages* messages) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_messages = messages;
  m_count = 0;
  m_firstText.clear();
  m_laterTexts.clear();
}

void RunFailures::Add(const std::string& text) {
  UserMessages* showNow = nullptr;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The count goes on rising after kShown later texts are stored; the "more" figures rely on
    // that.
    if (++m_count == 1) {
      showNow = m_messages;
      m_firstText = text;
    } else if (m_laterTexts.size() < kShown) {
      m_laterTexts.push_back(text);
    }
  }
  // Shown outside the lock: the box waits for the GUI thread, which may want the summary.
  tell(showNow, {text, MessageButtons::Ok, MessageIcon::Error, true});
}

std::string RunFailures::Listing() {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_count == 0) return {};
  std::string text = "  " + m_firstText + "\n";
  for (const std::string& failure : m_laterTexts) text += "  " + failure + "\n";
  const std::size_t kept = 1 + m_laterTexts.size();
  // With 7 failures and 3 later texts stored, kept is 4 and the line says 3 more.
  if (m_count > kept) text += "  (and " + std::to_string(m_count - kept) + " more)\n";
  return text;
}

std::string RunFailures::TakeSummary() {
  std::lock_guard<std::mutex> lock(m_mutex);
  const std::size_t later = m_count > 1 ? m_count - 1 : 0;
  std::string text;
  if (later > 0) {
    text =
        std::to_string(later) + (later == 1 ? " more file" : " more files") + " of this update failed after the first:";
    for (const std::string& failure : m_laterTexts) text += "\n" + failure;
    if (later > m_laterTexts.size()) text += "\n(and " + std::to_string(later - m_laterTexts.size()) + " more)";
  }
  // After this reset the next Add counts as a first failure and is shown at once again; m_messages
  // stays set.
  m_count = 0;
  m_firstText.clear();
  m_laterTexts.clear();
  return text;
}

}  // namespace updater
