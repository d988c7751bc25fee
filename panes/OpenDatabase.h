#pragma once
// The database of one kind (articles; books the same way) the program has open, and its
// path. The application owns one per kind and hands it to the tree pane, which decides
// when it is made, opened and closed, and to the documents that load and store through it.
// Not a widget: nobody looks a window up to reach the database.

#include "database/CDatabaseLayer.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace panes {

class OpenDatabase {
 public:
  OpenDatabase() = default;
  ~OpenDatabase();
  OpenDatabase(const OpenDatabase&) = delete;
  OpenDatabase& operator=(const OpenDatabase&) = delete;

  // The connection, null before the first New or Open; it may be unopened after a failed one.
  CDatabaseLayer* get() const { return m_database.get(); }
  // Whether the commands that need a database may run.
  bool isOpen() const { return m_open; }
  // The path of the database open now; empty when none is.
  const std::string& path() const { return m_path; }

  // Replaces the connection by a new, unopened one of the SQLite back end; false when the
  // back end made none.
  bool makeConnection();
  void setOpen(bool open) { m_open = open; }
  void setPath(const std::string& path) { m_path = path; }
  // Closes and drops the connection and forgets the path; the open flag stays as it is
  // until the pane decides what comes next.
  void close();
  // Given to every connection made from now on (and to the current one): called while the
  // connection waits for a lock another program holds (CDatabaseLayer::SetWaitObserver).
  void setWaitObserver(std::function<void()> observer);
  // Called whenever an open connection is closed (another database replaces it, or none
  // does), so what shows that database's data (search results) can drop it.
  void addCloseListener(std::function<void()> listener);

 private:
  std::unique_ptr<CDatabaseLayer> m_database;
  std::vector<std::function<void()>> m_closeListeners;
  std::function<void()> m_waitObserver;
  std::string m_path;
  bool m_open = false;
};

}  // namespace panes
