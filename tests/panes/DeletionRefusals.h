#pragma once
// Ways another program makes a pane's Delete Selected fail, each set up through its own
// connection to the database file, which the test keeps open until the command is done.

#include "platform/SqliteConnection.h"

#include <functional>
#include <vector>

namespace qvtest {

struct DeletionRefusal {
  const char* what;
  std::function<void(platform::SqliteConnection& other)> setUp;
};

// A trigger refuses the first row, before the deletion's progress came up; and a reader
// holds the file as the deletion commits, after its progress came up. The deleting
// connection's busy time-out must be short for the second.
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

}  // namespace qvtest
