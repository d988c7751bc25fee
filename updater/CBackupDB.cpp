/*
 * Stores update groups and their backup copies in SQLite, and lets the update workers share one
 * connection. Opening an object brings the schema up to date before anything is inserted; rows
 * then go into the object's current group, which is opened on demand. Deletions that touch both
 * tables run inside a savepoint, so an exception between the statements leaves neither half
 * behind. The static functions work on one mutex-guarded state: the folder has to be set before
 * the first shared backup, and a run has to be begun before its backups so that they get a group
 * of their own.
 */
#include "updater/CBackupDB.h"

#include "database/StatementText.h"
#include "platform/SqliteError.h"
#include "platform/SqliteSavepoint.h"
#include "updater/UpdaterOwnFiles.h"

#include <limits>
#include <memory>
#include <mutex>

namespace fs = std::filesystem;
using database::statementText;

namespace {

// AUTOINCREMENT never hands out a deleted id again, so a higher id means a later group.
// GetLatestGroup and the deletions by id range depend on that.
constexpr const char* kCreateGroups =
    "CREATE TABLE IF NOT EXISTS backup_group (id integer PRIMARY KEY AUTOINCREMENT, recover integer DEFAULT 0, "
    "date char(64));";
// The installation-folder column is missing here on purpose: CreateSchema adds it, by the same
// step for new and older files.
constexpr const char* kCreateFiles =
    "CREATE TABLE IF NOT EXISTS backup_info (id integer PRIMARY KEY AUTOINCREMENT, path char(512), name char(512), "
    "hash char(64), size integer, backup_group integer);";
constexpr const char* kInstallColumn = "install_path";
constexpr const char* kSelectNewestGroup = "SELECT id FROM backup_group WHERE 1=1 ORDER BY id DESC;";

// The mutex guards the other three members. A `runGroup` of -1 means the current run has opened no
// group yet, even if `database` still holds the group of an earlier run.
struct SharedState {
  std::mutex mutex;
  fs::path folder;
  std::unique_ptr<CBackupDB> database;
  int runGroup = -1;
};

// A function-local static is built on first use, and the language makes that safe when several
// threads arrive at once.
SharedState& shared() {
  static SharedState state;
  return state;
}

}  // namespace

CBackupDB::CBackupDB(const fs::path& folder, bool newGroup, std::chrono::milliseconds busyTimeout) {
  m_db.setBusyTimeout(busyTimeout);
  // The updater's own database: a link in its place (a list's action may make one) would
  // lead its rows, and what a rollback trusts, into another file.
  m_db.open(updater::backupDatabasePath(folder), platform::SqliteConnection::OpenMode::ReadWriteCreate,
            platform::Links::NotFollowed);
  CreateSchema();
  if (newGroup) OpenGroup();
}

void CBackupDB::Run(const std::string& sql) {
  const int outcome = m_db.execute(sql);
  if (outcome != 0) platform::raiseSqliteError(m_db.handle(), outcome);
}

void CBackupDB::CreateSchema() {
  Run(kCreateGroups);
  Run(kCreateFiles);
  const std::string hasColumn =
      std::string("SELECT count(*) FROM pragma_table_info('backup_info') WHERE name = '") + kInstallColumn + "';";
  // SQLite has no "IF NOT EXISTS" for adding a column, so the count decides: 1 when it is there, 0
  // when it must be added. Rows that existed before then hold NULL in it, which GetBackupFiles
  // reports as no installation folder.
  if (m_db.scalarInt(hasColumn) > 0) return;
  try {
    Run(std::string("ALTER TABLE backup_info ADD COLUMN ") + kInstallColumn + " text;");
  } catch (const platform::SqliteError& error) {
    // Another updater opening the file at the same moment added it first.
    if (std::string(error.what()).find("duplicate column name") == std::string::npos) throw;
  }
}

void CBackupDB::OpenGroup() {
  Run("INSERT INTO backup_group (date) SELECT strftime('%Y-%m-%d %H:%M:%S','now','localtime');");
  // The group this run inserted, not the newest one: another updater may have opened one
  // in between, and a stop must never roll back that run's files.
  const std::int64_t id = m_db.lastInsertRowId();
  // Group ids are kept as int, so an id above 2147483647 is refused rather than cut short. The
  // member keeps its former value when this raises.
  if (id <= 0 || id > std::numeric_limits<int>::max())
    throw platform::SqliteError(platform::SqliteError::kWrapperError, "No backup group was opened");
  m_groupId = static_cast<int>(id);
}

bool CBackupDB::AddBackupFile(const std::string& path, const std::string& hash, std::int64_t size,
                              const std::string& name, const fs::path& installPath) {
  // An object opened without a new group gets one at its first row; later rows reuse it.
  if (m_groupId < 0) OpenGroup();
  // Values are bound, not pasted into the statement, so a file name with a quote in it is stored
  // unchanged.
  auto insert = m_db.prepare(
      "INSERT INTO backup_info (path, name, hash, size, backup_group, install_path) VALUES (?, ?, ?, ?, ?, ?);");
  insert.bindText(1, path);
  insert.bindText(2, name);
  insert.bindText(3, hash);
  insert.bindInt(4, size);
  insert.bindInt(5, m_groupId);
  insert.bindText(6, installPath.string());
  return insert.execute() == 1;
}

// With groups 3, 4 and 5, an id of 4 deletes group rows 4 and 5 but only the file rows of group 4.
void CBackupDB::DeleteGroupsFrom(int id) {
  // Without release() at the end, as when a statement raises, the savepoint undoes both deletions.
  platform::SqliteSavepoint deletion(m_db, "delete_groups");
  Run(statementText("DELETE FROM backup_group WHERE id >= %1%;", id));
  Run(statementText("DELETE FROM backup_info WHERE backup_group = %1%;", id));
  deletion.release();
}

// With id 4, `keepGroup` and restored rows 10 and 12, groups above 4 go, group 4 stays, and a row
// 11 that was not restored remains listed under it for another attempt.
void CBackupDB::DeleteRolledBack(int id, bool keepGroup, const std::vector<std::int64_t>& restoredRows) {
  platform::SqliteSavepoint deletion(m_db, "delete_rolled_back");
  Run(statementText(
      keepGroup ? "DELETE FROM backup_group WHERE id > %1%;" : "DELETE FROM backup_group WHERE id >= %1%;", id));
  auto deleteRow = m_db.prepare("DELETE FROM backup_info WHERE id = ?;");
  for (std::int64_t row : restoredRows) {
    deleteRow.bindInt(1, row);
    deleteRow.execute();
  }
  deletion.release();
}

// Only the first row is read, so the descending order in the query is what makes it the newest.
int CBackupDB::GetLatestGroup() {
  auto newest = m_db.query(kSelectNewestGroup);
  return newest.eof() ? -1 : newest.intValue("id");
}

void CBackupDB::GetBackupGroups(std::vector<BackupGroupRecord>& groups) {
  for (auto rows = m_db.query("SELECT * FROM backup_group WHERE 1=1;"); !rows.eof(); rows.nextRow())
    groups.push_back({rows.intValue("id"), rows.textValue("date")});
}

// Rows are not filtered by group because removeUnlistedBackupCopies deletes copies whose names are
// absent here; leaving a row out would cost its copy.
std::vector<std::string> CBackupDB::GetAllCopyNames() {
  std::vector<std::string> names;
  for (auto rows = m_db.query("SELECT name FROM backup_info;"); !rows.eof(); rows.nextRow())
    names.push_back(rows.textValue("name"));
  return names;
}

// Appends to `files` without clearing it. Rows with an empty path or copy name are passed over,
// since a restore needs both.
void CBackupDB::GetBackupFiles(int id, std::vector<BackupFileRecord>& files) {
  auto rows = m_db.query(statementText("SELECT * FROM backup_info WHERE backup_group = %1%;", id));
  for (; !rows.eof(); rows.nextRow()) {
    BackupFileRecord record;
    record.id = rows.int64Value("id");
    record.path = rows.textValue("path");
    record.name = rows.textValue("name");
    record.size = rows.int64Value("size");
    const int installColumn = rows.columnIndex(kInstallColumn);
    // NULL and an empty string stay distinct: only NULL leaves the optional without a value.
    if (!rows.isNull(installColumn)) record.installPath = rows.textValue(installColumn);
    if (!record.path.empty() && !record.name.empty()) files.push_back(std::move(record));
  }
}

// A shared database that is already open stays where it is; the new folder counts from the next
// opening, after DestroyShared.
void CBackupDB::SetSharedFolder(const fs::path& folder) {
  std::lock_guard<std::mutex> lock(shared().mutex);
  shared().folder = folder;
}

// Only the run's group is forgotten; the connection stays open for the next run.
void CBackupDB::BeginSharedRun() {
  std::lock_guard<std::mutex> lock(shared().mutex);
  shared().runGroup = -1;
}

bool CBackupDB::AddSharedBackupFile(const std::string& path, const std::string& hash, std::int64_t size,
                                    const std::string& name, const fs::path& installPath) {
  SharedState& state = shared();
  std::lock_guard<std::mutex> lock(state.mutex);
  // If opening raises, the pointer stays empty and the next backup tries again.
  if (!state.database) state.database = std::make_unique<CBackupDB>(state.folder, false);
  // The group is opened here explicitly because a database kept from an earlier run still has that
  // run's group, and AddBackupFile would go on using it. The mutex ensures that of several workers
  // arriving together only one opens the group.
  if (state.runGroup < 0) {
    state.database->OpenGroup();
    state.runGroup = state.database->GetGroupId();
  }
  return state.database->AddBackupFile(path, hash, size, name, installPath);
}

// CDoUpdate::Stop rolls back exactly this group, and nothing when it is -1.
int CBackupDB::GetSharedRunGroup() {
  std::lock_guard<std::mutex> lock(shared().mutex);
  return shared().runGroup;
}

// The folder is kept, so a later shared backup reopens the database there and starts a new group.
void CBackupDB::DestroyShared() {
  std::lock_guard<std::mutex> lock(shared().mutex);
  shared().database.reset();
  shared().runGroup = -1;
}
