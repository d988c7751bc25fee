// Rollback of backup groups on real files, with the rows checked by the sqlite3 tool.

#include "updater/Rollback.h"

#include "platform/AtomicFile.h"
#include "platform/FileDescriptor.h"
#include "platform/ProcessLauncher.h"
#include "platform/SqliteError.h"
#include "platform/TemporaryFile.h"
#include "tests/database/SqliteTool.h"
#include "tests/support/TestEnvironment.h"
#include "updater/CBackupDB.h"
#include "updater/UpdaterOwnFiles.h"

#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>

namespace fs = std::filesystem;
using dbtest::runSqliteTool;

namespace {

mode_t modeOf(const fs::path& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_mode & 07777;
}

class RollbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_folder = qvtest::freshFolder();
    m_module = m_folder / "updater";
    m_install = m_folder / "app";
    m_outside = m_folder / "outside";
    for (const auto& folder : {m_module / updater::kBackupFolderName, m_install, m_outside})
      fs::create_directories(folder);
  }

  // A backup copy as the worker makes it (unique name, the replaced file's mode) and its row.
  std::string backUp(CBackupDB& db, const std::string& path, const std::string& content, mode_t mode,
                     const std::optional<fs::path>& installPath) {
    platform::TemporaryFile copy(m_module / updater::kBackupFolderName, "bak", ".tmp");
    std::error_code ec;
    EXPECT_TRUE(platform::writeAllBytes(copy.descriptor(), content, ec));
    ::fchmod(copy.descriptor(), mode);
    copy.close();
    const std::string name = copy.release().filename().string();
    db.AddBackupFile(path, "h", static_cast<std::int64_t>(content.size()), name, installPath.value_or(""));
    if (!installPath)
      runSqliteTool(database(), "UPDATE backup_info SET install_path = NULL WHERE name = '" + name + "';");
    return name;
  }

  void write(const fs::path& path, const std::string& content) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    ASSERT_TRUE(platform::writeFileAtomically(path, content, ec));
  }

  fs::path database() const { return m_module / updater::kBackupDatabaseName; }
  fs::path copyPath(const std::string& name) const { return m_module / updater::kBackupFolderName / name; }

  fs::path m_folder, m_module, m_install, m_outside;
};

TEST_F(RollbackTest, RestoresEveryFileWithItsModeAndDropsTheGroup) {
  std::string copies[3];
  {
    CBackupDB db(m_module, true);
    copies[0] = backUp(db, "bin/tool", "old tool", 0750, m_install);
    copies[1] = backUp(db, "lib\\deep\\x.so", "old lib", 0640, m_install);
    copies[2] = backUp(db, "beside.txt", "old beside", 0600, std::nullopt);
  }
  write(m_install / "bin" / "tool", "new tool");
  ::chmod((m_install / "bin" / "tool").c_str(), 0755);
  // lib/deep is gone altogether; beside.txt belongs to the updater's own folder.
  write(m_module / "beside.txt", "new beside");

  EXPECT_TRUE(updater::RollbackGroup(1, m_module).empty());
  EXPECT_EQ(qvtest::readFile(m_install / "bin" / "tool"), "old tool");
  EXPECT_EQ(modeOf(m_install / "bin" / "tool"), 0750u);
  EXPECT_EQ(qvtest::readFile(m_install / "lib" / "deep" / "x.so"), "old lib");
  EXPECT_EQ(modeOf(m_install / "lib" / "deep" / "x.so"), 0640u);
  EXPECT_EQ(qvtest::readFile(m_module / "beside.txt"), "old beside");
  for (const auto& copy : copies) EXPECT_FALSE(fs::exists(copyPath(copy))) << copy;
  EXPECT_EQ(runSqliteTool(database(), "SELECT count(*) FROM backup_group; SELECT count(*) FROM backup_info;"),
            "0\n0\n");
  // Nothing is left beside the restored files.
  EXPECT_EQ(std::distance(fs::directory_iterator(m_install / "bin"), fs::directory_iterator()), 1);
}

TEST_F(RollbackTest, RowsThatLeadOutOfTheirFolderAreNotRestoredAndStayListed) {
  fs::create_directory_symlink(m_outside, m_install / "escape");
  std::vector<std::string> names;
  {
    CBackupDB db(m_module, true);
    for (const std::string path : {"../evil", "/tmp/evil", "a/../../evil", "escape/evil", "line\nbreak", "."})
      names.push_back(backUp(db, path, "payload", 0644, m_install));
    names.push_back(backUp(db, "relative-base", "payload", 0644, fs::path("relative/app")));
    names.push_back(backUp(db, "gone-base", "payload", 0644, m_folder / "removed-product"));
    names.push_back(backUp(db, "nul-base", "payload", 0644, fs::path(std::string("/\0/etc", 6))));
    backUp(db, "good", "good", 0644, m_install);
    // Copy names that are not bare names, and a copy that is missing.
    for (const std::string name : {"../../app/victim", "sub/x", "missing.tmp"})
      db.AddBackupFile("victim-" + name.substr(0, 3), "h", 1, name, m_install);
  }
  write(m_install / "victim", "untouched");

  const auto failed = updater::RollbackGroup(1, m_module);
  EXPECT_EQ(failed.size(), 12u);
  EXPECT_FALSE(fs::exists(m_folder / "removed-product"));
  EXPECT_EQ(qvtest::readFile(m_install / "good"), "good");
  EXPECT_EQ(qvtest::readFile(m_install / "victim"), "untouched");
  EXPECT_TRUE(fs::is_empty(m_outside));
  EXPECT_FALSE(fs::exists(m_folder / "evil"));
  for (const auto& name : names) EXPECT_TRUE(fs::exists(copyPath(name))) << "copy kept: " << name;
  // The group stays listed with the rows not restored, so the rollback can be retried.
  EXPECT_EQ(runSqliteTool(database(), "SELECT id FROM backup_group; SELECT count(*) FROM backup_info;"), "1\n12\n");
}

// A copy is read and removed in the backup folder itself: a link in the folder's place
// (or in the copy's) leads to files that are not the updater's, which are neither put in
// the installation nor removed.
TEST_F(RollbackTest, CopiesAreNeverReadOrRemovedThroughALink) {
  std::string inFolder, linked;
  {
    CBackupDB db(m_module, true);
    inFolder = backUp(db, "bin/tool", "old tool", 0644, m_install);
    linked = backUp(db, "bin/lib.so", "old lib", 0644, m_install);
  }
  write(m_install / "bin" / "tool", "new tool");
  write(m_install / "bin" / "lib.so", "new lib");
  const fs::path backups = m_module / updater::kBackupFolderName;
  // The copy named by the second row is a link to a file of the user's.
  write(m_outside / linked, "the user's");
  fs::remove(copyPath(linked));
  fs::create_symlink(m_outside / linked, copyPath(linked));
  EXPECT_EQ(updater::RollbackGroup(1, m_module), std::vector<std::string>{"bin/lib.so"});
  EXPECT_EQ(qvtest::readFile(m_install / "bin" / "tool"), "old tool");
  EXPECT_EQ(qvtest::readFile(m_install / "bin" / "lib.so"), "new lib");
  EXPECT_EQ(qvtest::readFile(m_outside / linked), "the user's");

  // Now the whole folder is a link to the user's folder, holding a file of the copy's name.
  {
    CBackupDB db(m_module, true);
    inFolder = backUp(db, "bin/tool", "old tool", 0644, m_install);
  }
  write(m_install / "bin" / "tool", "new tool");
  fs::rename(copyPath(inFolder), m_outside / inFolder);
  write(m_outside / inFolder, "the user's");
  fs::rename(backups, m_folder / "moved-backups");
  fs::create_directory_symlink(m_outside, backups);
  updater::RollbackGroup(2, m_module);
  EXPECT_EQ(qvtest::readFile(m_outside / inFolder), "the user's");
  EXPECT_EQ(qvtest::readFile(m_install / "bin" / "tool"), "new tool");
}

TEST_F(RollbackTest, AnOlderGroupTakesNewerGroupRowsButNotTheirFiles) {
  for (int group = 1; group <= 3; ++group) {
    CBackupDB db(m_module, true);
    backUp(db, "f" + std::to_string(group), "v" + std::to_string(group), 0644, m_install);
  }
  EXPECT_TRUE(updater::RollbackGroup(2, m_module).empty());
  EXPECT_EQ(qvtest::readFile(m_install / "f2"), "v2");
  EXPECT_FALSE(fs::exists(m_install / "f3"));
  EXPECT_EQ(runSqliteTool(database(), "SELECT id FROM backup_group; SELECT path FROM backup_info ORDER BY id;"),
            "1\nf1\nf3\n");

  EXPECT_TRUE(updater::RollbackLatestGroup(m_module).empty());
  EXPECT_EQ(qvtest::readFile(m_install / "f1"), "v1");
  EXPECT_EQ(runSqliteTool(database(), "SELECT count(*) FROM backup_group;"), "0\n");
  // No group left: nothing happens.
  EXPECT_TRUE(updater::RollbackLatestGroup(m_module).empty());
  // A group without file rows loses its group row only.
  CBackupDB(m_module, true);
  EXPECT_TRUE(updater::RollbackGroup(4, m_module).empty());
  EXPECT_EQ(runSqliteTool(database(), "SELECT count(*) FROM backup_group;"), "0\n");
}

TEST_F(RollbackTest, ARunningProgramIsReplacedInPlace) {
  const std::string previous = "#!/bin/sh\nexit 0\n";
  {
    CBackupDB db(m_module, true);
    backUp(db, "tool", previous, 0755, m_install);
  }
  fs::copy_file("/bin/sleep", m_install / "tool");
  platform::ProcessRequest request;
  request.program = m_install / "tool";
  request.arguments = {"30"};
  platform::LaunchedProcess running;
  std::error_code ec;
  ASSERT_TRUE(platform::startProcess(request, running, ec)) << ec.message();
  // Writing into it fails while it runs (ETXTBSY); renaming over it does not.
  std::ofstream busy(m_install / "tool", std::ios::binary | std::ios::in | std::ios::out);
  EXPECT_FALSE(busy.is_open());
  EXPECT_TRUE(updater::RollbackGroup(1, m_module).empty());
  EXPECT_EQ(qvtest::readFile(m_install / "tool"), previous);
  ::kill(running.pid, SIGTERM);
  running.exitStatus.wait();
}

TEST_F(RollbackTest, ADamagedDatabaseRaisesAndTouchesNoFile) {
  std::ofstream(database()) << std::string(2048, 'j');
  write(m_install / "f", "current");
  EXPECT_THROW(updater::RollbackGroup(1, m_module), platform::SqliteError);
  EXPECT_THROW(updater::RollbackLatestGroup(m_module), platform::SqliteError);
  EXPECT_EQ(qvtest::readFile(m_install / "f"), "current");
}

TEST_F(RollbackTest, RandomlyDamagedDatabasesNeverLeadOutOfTheirFolders) {
  {
    CBackupDB db(m_module, true);
    for (int file = 0; file < 20; ++file)
      backUp(db, "dir" + std::to_string(file % 3) + "/f" + std::to_string(file), "v", 0644, m_install);
  }
  const std::string pristine = qvtest::readFile(database());
  std::mt19937 random(99);
  for (int round = 0; round < 60; ++round) {
    std::string damaged = pristine;
    for (int edit = 0; edit < 8; ++edit) {
      const char bytes[] = {'.', '/', '\\', '\0', '\n', 'x', '\xff'};
      damaged[random() % damaged.size()] = bytes[random() % sizeof bytes];
    }
    std::ofstream(database(), std::ios::binary | std::ios::trunc) << damaged;
    try {
      updater::RollbackGroup(1, m_module, std::chrono::milliseconds(100));
    } catch (const platform::SqliteError&) {
      // A damaged database may be refused: that is a clear failure, not a fault.
    }
    EXPECT_TRUE(fs::is_empty(m_outside));
    for (const auto& entry : fs::directory_iterator(m_folder))
      EXPECT_TRUE(entry.path() == m_module || entry.path() == m_install || entry.path() == m_outside) << entry.path();
  }
}

}  // namespace
