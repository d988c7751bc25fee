// The backup database on real files, checked with the sqlite3 tool.

#include "updater/CBackupDB.h"

#include "platform/SqliteError.h"
#include "tests/database/SqliteTool.h"
#include "tests/support/TestEnvironment.h"
#include "updater/UpdaterOwnFiles.h"

#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using dbtest::runSqliteTool;

namespace {

// These are the values of SQLITE_BUSY and SQLITE_NOTADB from sqlite3.h, compared below with the
// code an SqliteError carries.
constexpr int kSqliteBusy = 5;
constexpr int kSqliteNotADatabase = 26;

// Each test works on a database file in a folder of its own. Rows are written through CBackupDB
// and mostly read back with the sqlite3 tool, so a mistake that the class makes alike in writing
// and reading still shows.
class BackupDBTest : public ::testing::Test {
 protected:
  void SetUp() override { m_folder = qvtest::freshFolder(); }
  // The shared object is static and outlives a test, so without this call the folder and run set
  // by one test would reach the next.
  void TearDown() override { CBackupDB::DestroyShared(); }
  fs::path database() const { return m_folder / updater::kBackupDatabaseName; }
  fs::path m_folder;
};

TEST_F(BackupDBTest, AFirstOpenCreatesBothTablesWithoutAnyGroup) {
  CBackupDB db(m_folder, false);
  // The flag false opens the database without a new group, and -1 stands for no group at all; real
  // numbers begin at 1.
  EXPECT_EQ(db.GetLatestGroup(), -1);
  std::vector<BackupGroupRecord> groups;
  db.GetBackupGroups(groups);
  EXPECT_TRUE(groups.empty());
  // sqlite_master keeps the text of each CREATE statement, so a change in spacing or column order
  // fails here as well. The LIKE pattern leaves out sqlite_sequence, the table SQLite adds for
  // AUTOINCREMENT.
  EXPECT_EQ(runSqliteTool(database(), "SELECT sql FROM sqlite_master WHERE type = 'table' AND name LIKE 'backup%';"),
            "CREATE TABLE backup_group (id integer PRIMARY KEY AUTOINCREMENT, recover integer DEFAULT 0, date "
            "char(64))\n"
            "CREATE TABLE backup_info (id integer PRIMARY KEY AUTOINCREMENT, path char(512), name char(512), hash "
            "char(64), size integer, backup_group integer, install_path text)\n");
  // A 0-byte file is an empty database too.
  fs::create_directories(m_folder / "empty");
  // The temporary stream creates the file and closes it within this statement, leaving 0 bytes
  // before the database is opened.
  std::ofstream(m_folder / "empty" / updater::kBackupDatabaseName);
  CBackupDB fromEmpty(m_folder / "empty", true);
  EXPECT_EQ(fromEmpty.GetGroupId(), 1);
}

TEST_F(BackupDBTest, GroupsAreNumberedByRunAndNeverReused) {
  // Each temporary object stands for one backup run and is gone at the end of its statement, so
  // the two runs do not overlap.
  const int first = CBackupDB(m_folder, true).GetGroupId();
  const int second = CBackupDB(m_folder, true).GetGroupId();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
  CBackupDB db(m_folder, false);
  std::vector<BackupGroupRecord> groups;
  db.GetBackupGroups(groups);
  ASSERT_EQ(groups.size(), 2u);
  // The clock is not fixed, so only the shape of the date is checked.
  EXPECT_TRUE(std::regex_match(groups[0].date, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)"))) << groups[0].date;
  db.DeleteGroupsFrom(2);
  EXPECT_EQ(db.GetLatestGroup(), 1);
  // Group 2 was deleted and the latest is 1 again, yet the next is 3: AUTOINCREMENT remembers the
  // highest id ever given. A number worked out as latest plus one would be wrong here.
  EXPECT_EQ(CBackupDB(m_folder, true).GetGroupId(), 3);
}

TEST_F(BackupDBTest, FileRowsKeepQuotesLargeSizesAndTheirFolder) {
  CBackupDB db(m_folder, true);
  // The size is 5 * 1024^3 bytes; cut to 32 bits it would come back as 1073741824. The apostrophe
  // would end an SQL string if the path were pasted into the statement.
  ASSERT_TRUE(db.AddBackupFile("docs/O'Neil.txt", "abc", 5368709120LL, "bakA1.tmp", "/opt/app"));
  EXPECT_EQ(runSqliteTool(database(),
                          "SELECT path, name, hash, size, typeof(size), backup_group, install_path FROM "
                          "backup_info;"),
            "docs/O'Neil.txt|bakA1.tmp|abc|5368709120|integer|1|/opt/app\n");
  // Rows of older files: no folder, a NULL size; rows without path or name are left out.
  runSqliteTool(database(),
                "INSERT INTO backup_info (path, name, size, backup_group) VALUES ('old.dll', 'b2', NULL, "
                "1), ('', 'b3', 1, 1), ('p', '', 1, 1);");
  std::vector<BackupFileRecord> files;
  db.GetBackupFiles(1, files);
  // Of the four rows in group 1, the one with an empty path and the one with an empty name are
  // dropped on reading.
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].path, "docs/O'Neil.txt");
  EXPECT_EQ(files[0].size, 5368709120LL);
  EXPECT_EQ(files[0].installPath, std::optional<std::string>("/opt/app"));
  EXPECT_EQ(files[1].path, "old.dll");
  EXPECT_EQ(files[1].size, 0);
  // A row that never had a folder stays distinguishable from one with a folder, while a NULL size
  // simply reads as 0.
  EXPECT_EQ(files[1].installPath, std::nullopt);
  // Emptied first, so the check below holds whether GetBackupFiles replaces or appends.
  files.clear();
  db.GetBackupFiles(7, files);
  EXPECT_TRUE(files.empty());
}

TEST_F(BackupDBTest, AnOlderFileGainsTheFolderColumnOnce) {
  // This is the older layout, with one group and one file row but no install_path column, so
  // opening has to alter a table that already holds data.
  runSqliteTool(database(),
                "CREATE TABLE backup_group (id integer PRIMARY KEY AUTOINCREMENT, recover integer DEFAULT 0, date "
                "char(64)); CREATE TABLE backup_info (id integer PRIMARY KEY AUTOINCREMENT, path char(512), name "
                "char(512), hash char(64), size integer, backup_group integer); INSERT INTO backup_group (date) "
                "VALUES ('2009-09-20 09:05:07'); INSERT INTO backup_info (path, name, hash, size, backup_group) "
                "VALUES ('a.dll', 'bak1.tmp', 'h', 4, 1);");
  { CBackupDB first(m_folder, false); }
  // The second open must notice that the column is there, since SQLite refuses to add a column
  // whose name is already taken.
  CBackupDB again(m_folder, false);
  std::vector<BackupFileRecord> files;
  again.GetBackupFiles(1, files);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].installPath, std::nullopt);
  EXPECT_EQ(runSqliteTool(database(),
                          "SELECT count(*) FROM pragma_table_info('backup_info') WHERE name = "
                          "'install_path';"),
            "1\n");
}

TEST_F(BackupDBTest, ACorruptFileIsRefusedAndALockedOneFailsTheBackup) {
  // Unlike the 0-byte file, which counts as an empty database, these 4096 bytes lack the SQLite
  // header.
  std::ofstream(database()) << std::string(4096, 'x');
  try {
    CBackupDB corrupt(m_folder, false);
    ADD_FAILURE() << "a file that is not a database opened";
  } catch (const platform::SqliteError& error) {
    EXPECT_EQ(error.code(), kSqliteNotADatabase);
  }
  EXPECT_EQ(qvtest::readFile(database()), std::string(4096, 'x')) << "the damaged file is left alone";

  const fs::path folder = m_folder / "locked";
  fs::create_directories(folder);
  // Opened before the lock is taken, so that the failure comes from AddBackupFile and not from
  // opening.
  CBackupDB db(folder, true, 200ms);
  {
    dbtest::ToolLockHolder holder(folder / updater::kBackupDatabaseName);
    ASSERT_TRUE(holder.locked());
    try {
      db.AddBackupFile("a", "h", 1, "b", folder);
      ADD_FAILURE() << "a backup row was reported stored under another's lock";
    } catch (const platform::SqliteError& error) {
      // SQLite's extended codes keep the primary code in the low byte: 517, SQLITE_BUSY_SNAPSHOT,
      // gives 5 as well.
      EXPECT_EQ(error.code() & 0xff, kSqliteBusy);
    }
  }
  // The holder's scope has ended, so the tool can read the file; the failed call left no row
  // behind.
  EXPECT_EQ(runSqliteTool(folder / updater::kBackupDatabaseName, "SELECT count(*) FROM backup_info;"), "0\n");
}

TEST_F(BackupDBTest, TheRollbackDeletionKeepsTheGroupOfRowsNotRestored) {
  CBackupDB db(m_folder, true);
  db.AddBackupFile("a", "h", 1, "b1", m_folder);
  db.AddBackupFile("b", "h", 1, "b2", m_folder);
  CBackupDB(m_folder, true).AddBackupFile("c", "h", 1, "b3", m_folder);
  std::vector<BackupFileRecord> files;
  db.GetBackupFiles(1, files);
  // Only a was restored, so b and its group 1 stay. The later group 2 goes, but its row c remains,
  // because file rows are deleted only by the ids passed in.
  db.DeleteRolledBack(1, true, {files[0].id});
  EXPECT_EQ(runSqliteTool(database(), "SELECT id FROM backup_group;"), "1\n");
  EXPECT_EQ(runSqliteTool(database(), "SELECT path, backup_group FROM backup_info ORDER BY id;"), "b|1\nc|2\n");
  // With the flag false, group 1 goes too. The records were read before the first deletion, so
  // files[1] still holds the id of b.
  db.DeleteRolledBack(1, false, {files[1].id});
  EXPECT_EQ(runSqliteTool(database(), "SELECT count(*) FROM backup_group;"), "0\n");
  EXPECT_EQ(runSqliteTool(database(), "SELECT path FROM backup_info;"), "c\n");
}

TEST_F(BackupDBTest, TheSharedObjectOpensOneGroupPerRunThatBacksSomethingUp) {
  CBackupDB::SetSharedFolder(m_folder);
  CBackupDB::BeginSharedRun();
  // Beginning a run writes no group; the number stays -1 until the first file is added.
  EXPECT_EQ(CBackupDB::GetSharedRunGroup(), -1);
  std::vector<std::thread> workers;
  for (int worker = 0; worker < 6; ++worker)
    workers.emplace_back([worker] {
      for (int file = 0; file < 15; ++file)
        CBackupDB::AddSharedBackupFile("f" + std::to_string(worker) + "_" + std::to_string(file), "h", 1, "b", "/x");
    });
  for (auto& worker : workers) worker.join();
  EXPECT_EQ(CBackupDB::GetSharedRunGroup(), 1);
  EXPECT_EQ(runSqliteTool(database(), "SELECT backup_group, count(*) FROM backup_info GROUP BY backup_group;"),
            "1|90\n");
  // A run that backs nothing up opens no group; the next one that does, opens its own.
  CBackupDB::BeginSharedRun();
  // The run begun just before stored nothing. Had it taken a number, the late file would land in
  // group 3 instead of 2.
  CBackupDB::BeginSharedRun();
  EXPECT_EQ(CBackupDB::GetSharedRunGroup(), -1);
  CBackupDB::AddSharedBackupFile("late", "h", 1, "b", "/x");
  EXPECT_EQ(CBackupDB::GetSharedRunGroup(), 2);
  EXPECT_EQ(runSqliteTool(database(), "SELECT id FROM backup_group;"), "1\n2\n");
}

}  // namespace
