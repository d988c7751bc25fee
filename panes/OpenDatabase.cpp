/*
 * Holds one database connection, passes the wait observer on to it and tells listeners when it
 * closes.
 */
#include "panes/OpenDatabase.h"

#include "database/DatabaseFactory.h"

namespace panes {

OpenDatabase::~OpenDatabase() { close(); }

bool OpenDatabase::makeConnection() {
  m_database.reset(DatabaseFactory::Instance().CreateObject("sqlite3"));
  if (m_database) m_database->SetWaitObserver(m_waitObserver);
  return m_database != nullptr;
}

void OpenDatabase::setWaitObserver(std::function<void()> observer) {
  m_waitObserver = std::move(observer);
  if (m_database) m_database->SetWaitObserver(m_waitObserver);
}

void OpenDatabase::close() {
  if (m_database) {
    m_database->Close();
    m_database.reset();
    // Listeners run after the reset, so get() is already null while path() still names the old
    // database. The destructor also comes here, so whatever they capture must still exist then.
    for (const auto& listener : m_closeListeners) listener();
  }
  m_path.clear();
}

void OpenDatabase::addCloseListener(std::function<void()> listener) { m_closeListeners.push_back(std::move(listener)); }

}  // namespace panes
