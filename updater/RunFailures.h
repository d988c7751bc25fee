#pragma once
// The failed entries of one update run, told to the user without burying them in boxes:
// the first failure is shown at once (the user learns early that something is wrong),
// the later ones are only counted, and the first few of them kept (each naming the file,
// the address and the reason), for one summary when the run ends. A list of a million
// missing files thus gives two boxes, and what is kept does not grow with the number of
// failures.
//
// Threads: Add is called by the products' workers, several at a time; Begin, Listing and
// TakeSummary by the controller while no worker of the run adds.

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace updater {

class UserMessages;

class RunFailures {
 public:
  // How many of the later failures the summary shows.
  static constexpr std::size_t kShown = 5;

  // Starts a new run whose first failure goes to `messages` (null: nowhere).
  void Begin(UserMessages* messages);
  // One failed entry: `text` names the file as listed and says what failed, where and why.
  void Add(const std::string& text);
  // Every kept failure, the first one first, one line each ending in a line feed, then how
  // many more failed; for standard error, where nobody has seen the boxes. Empty when
  // nothing failed. Call it before TakeSummary.
  std::string Listing();
  // The text telling the failures after the first (empty when there were none), and a
  // fresh start for the next run.
  std::string TakeSummary();

 private:
  std::mutex m_mutex;
  UserMessages* m_messages = nullptr;
  std::size_t m_count = 0;
  std::string m_firstText;
  std::vector<std::string> m_laterTexts;
};

}  // namespace updater
