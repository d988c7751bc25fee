#include "panes/OpenDatabase.h"

#include "database/DatabaseFactory.h"

namespace panes {

OpenDatabase::~OpenDatabase() { close(); }

bool OpenDatabase::makeConnection() {
  m_database.reset(DatabaseFactory::Instance().CreateObject("sqlite3"));
  return m_database != nullptr;
}

void OpenDatabase::close() {
  if (m_database) {
    m_database->Close();
    m_database.reset();
  }
  m_path.clear();
}

}  // namespace panes
