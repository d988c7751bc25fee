#pragma once
// Ways another program makes a pane's Delete Selected fail, each set up through its own
// connection to the database file, which the test keeps open until the command is done.

#include "panes/DeletionProgress.h"
#include "platform/SqliteConnection.h"

#include <chrono>
#include <functional>
#include <vector>

namespace qvtest {

struct DeletionRefusal {
  const char* what;
  std::function<void(platform::SqliteConnection& other)> setUp;
};

// A trigger refuses the first row, before the deletion's progress came up; and a reader
// holds the file as the deletion commits, after its progress came up. The pane's busy
// time-out must be short for the second.
inline std::vector<DeletionRefusal> deletionRefusals() {
  return {
      {"a trigger refuses the deletion",
       [](platform::SqliteConnection& other) {
         other.execute("CREATE TRIGGER refuse BEFORE DELETE ON tree_table BEGIN SELECT RAISE(ABORT, 'no'); END;");
       }},
      {"another program reads the file as the deletion commits",
       [](platform::SqliteConnection& other) {
         other.execute("BEGIN;");
         other.scalarInt("SELECT count(*) FROM tree_table;");
       }},
  };
}

// While it exists, a deletion's progress dialog comes up at once.
class ProgressShownAtOnce {
 public:
  ProgressShownAtOnce() { panes::DeletionProgress::setShowAfter(std::chrono::milliseconds(0)); }
  ~ProgressShownAtOnce() { panes::DeletionProgress::setShowAfter(std::chrono::seconds(1)); }
  ProgressShownAtOnce(const ProgressShownAtOnce&) = delete;
  ProgressShownAtOnce& operator=(const ProgressShownAtOnce&) = delete;
};

}  // namespace qvtest
