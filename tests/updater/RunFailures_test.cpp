// The failures of one update run: the first shown at once, the rest told once at the end.

#include "updater/RunFailures.h"

#include "tests/updater/RecordingMessages.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

TEST(RunFailures, AMillionFailuresFromSeveralWorkersGiveTwoShortBoxes) {
  updatertest::RecordingMessages messages;
  updater::RunFailures failures;
  failures.Begin(&messages);
  constexpr int kWorkers = 4;
  constexpr int kEach = 250000;
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w) {
    workers.emplace_back([&failures, w] {
      for (int i = 0; i < kEach; ++i) {
        const std::string name = "w" + std::to_string(w) + "/f" + std::to_string(i);
        failures.Add(name + " could not be downloaded");
      }
    });
  }
  for (auto& worker : workers) worker.join();
  ASSERT_EQ(messages.shown().size(), 1u);
  const std::string summary = failures.TakeSummary();
  // A count and the first few names; nothing that grows with the number of failures.
  EXPECT_EQ(summary.find("999999 more files of this update failed after the first:\n"), 0u) << summary;
  EXPECT_EQ(std::count(summary.begin(), summary.end(), '\n'), 6) << summary;  // five names and "(and ...)"
  EXPECT_NE(summary.find("\n(and 999994 more)"), std::string::npos) << summary;
  // The next run starts afresh.
  EXPECT_EQ(failures.TakeSummary(), "");
  failures.Begin(&messages);
  failures.Add("only failed");
  EXPECT_EQ(failures.TakeSummary(), "");
  EXPECT_EQ(messages.shown().back().text, "only failed");
}

}  // namespace
