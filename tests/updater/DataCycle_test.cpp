// The data pieces together, the way an update run uses them: a signed list and files
// from a real server on loopback, digests checked, the replaced file backed up and
// recorded, then the group rolled back.

#include "platform/AtomicFile.h"
#include "platform/FileDescriptor.h"
#include "platform/Md5Digest.h"
#include "platform/TemporaryFile.h"
#include "tests/database/SqliteTool.h"
#include "tests/support/LoopbackServers.h"
#include "tests/support/TestEnvironment.h"
#include "updater/CBackupDB.h"
#include "updater/CFileListReader.h"
#include "updater/CFileMD5.h"
#include "updater/CFileSize.h"
#include "updater/CHttpDownloader.h"
#include "updater/FileListSignature.h"
#include "updater/ListedName.h"
#include "updater/Rollback.h"
#include "updater/UpdaterOwnFiles.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Returns the permission bits together with set-user-ID, set-group-ID and sticky; the mask drops
// the file type, so the result compares directly with a value such as 0750.
mode_t modeOf(const fs::path& path) {
  // Zeroed first, so a path that cannot be read gives mode 0 and not leftover memory.
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_mode & 07777;
}

// Keeps three folders apart under one fresh root: the site that is served, the installation being
// updated, and the updater's own folder with its backups and database.
class DataCycleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_folder = qvtest::freshFolder();
    m_site = m_folder / "site";
    m_install = m_folder / "app";
    m_module = m_folder / "updater";
    // The folders are made up front because publish() creates none, and the backup copy is created
    // directly inside the backup folder.
    for (const auto& folder : {m_site / "app" / "bin", m_install / "bin", m_module / updater::kBackupFolderName})
      fs::create_directories(folder);
    m_options.idleTimeout = 5s;
    // The backup database is shared state, so it is pointed at this test's folder before use and
    // dropped again in TearDown.
    CBackupDB::SetSharedFolder(m_module);
  }
  void TearDown() override { CBackupDB::DestroyShared(); }

  void publish(const std::string& name, const std::string& content) {
    std::ofstream(m_site / "app" / name, std::ios::binary) << content;
  }
  // Call publish() first: the digest is read from the published file, while the size comes from
  // the content passed in, so both must describe the same bytes. The name goes into the XML
  // unescaped.
  std::string entry(const std::string& name, const std::string& content) {
    return "<file name=\"" + name + "\" hash=\"" + CFileMD5().GetMD5String(m_site / "app" / name) + "\" size=\"" +
           std::to_string(content.size()) + "\"/>";
  }

  // Downloads, checks and installs one entry; false when any step fails.
  bool installEntry(const UpdateFileEntry& item, int port) {
    // Both paths are resolved before anything is created, so a name that has no place inside the
    // installation fails without touching the disk.
    const auto target = updater::confinedPath(m_install, item.name);
    const auto download = updater::confinedPath(m_install / "UpdateDownload", item.name);
    if (!target || !download) return false;
    std::error_code ec;
    // Must be decided before the download, since a new file is downloaded straight to its target
    // and would then exist. A replacement goes to UpdateDownload first, which keeps the old file
    // in place until it is backed up.
    const bool replace = fs::exists(*target);
    const fs::path local = replace ? *download : *target;
    fs::create_directories(local.parent_path(), ec);
    if (!CHttpDownloader(nullptr, m_options).Download("127.0.0.1", std::to_string(port), "/app/" + item.name, local))
      return false;
    // For a new file this removes the target itself, so content with the wrong digest does not
    // stay in the installation.
    if (CFileMD5().GetMD5String(local) != item.hash) {
      fs::remove(local, ec);
      return false;
    }
    // A new file has nothing to back up and gets no record, which is why a rollback later leaves
    // it where it is.
    if (!replace) return true;
    // The backup copy: made in one step, given the replaced file's mode, then recorded.
    platform::TemporaryFile copy(m_module / updater::kBackupFolderName, "bak", ".tmp");
    // The mode is set through the descriptor, so it has to happen before close(). Rollback needs
    // it to bring back a tool that is still executable.
    if (!copy.valid() || !platform::copyFileToDescriptor(*target, copy.descriptor(), ec) ||
        ::fchmod(copy.descriptor(), modeOf(*target)) != 0 || !copy.close())
      return false;
    const fs::path kept = copy.release();
    CFileSize size;
    size.Read(kept);
    // Digest and size are taken from the kept copy, the file a rollback will read. If recording
    // fails, the function returns before the target is changed, so no file is replaced without a
    // record.
    if (!CBackupDB::AddSharedBackupFile(item.name, CFileMD5().GetMD5String(kept), size.GetSize(),
                                        kept.filename().string(), m_install))
      return false;
    // The result is held in a variable because the download is removed either way, and that
    // removal reuses the same error code.
    const bool replaced = platform::copyFileAtomically(local, *target, ec);
    fs::remove(local, ec);
    return replaced;
  }

  fs::path m_folder, m_site, m_install, m_module;
  net::HttpDownloadOptions m_options;
};

// Walks one run from publishing to rollback with four listed names: one replaces a file, one is
// new, one has a wrong digest, and one points outside the installation.
TEST_F(DataCycleTest, ASignedListUpdatesBacksUpAndRollsBack) {
  std::ofstream(m_install / "bin" / "tool", std::ios::binary) << "old tool";
  ::chmod((m_install / "bin" / "tool").c_str(), 0750);
  publish("bin/tool", "new tool, longer");
  publish("readme.txt", "fresh");
  publish("bad.bin", "served bytes");
  // Written after the files are published, since entry() hashes them. "bad.bin" states its true
  // size, 12 bytes, so only the digest can fail it. The url element names no port; the server's
  // port is passed to installEntry() instead.
  std::ofstream(m_site / "app" / "filelist.xml")
      << "<update update=\"true\"><url address=\"127.0.0.1\" path=\"/app/\"/>" << entry("bin/tool", "new tool, longer")
      << entry("readme.txt", "fresh")
      << "<file name=\"bad.bin\" size=\"12\" hash=\"0123456789abcdef0123456789abcdef\"/>"
      << "<file name=\"../escape\" size=\"1\" hash=\"x\"/></update>";
  ASSERT_TRUE(
      rfctest::runProgram({"openssl", "genpkey", "-algorithm", "ed25519", "-out", (m_folder / "key.pem").string()}));
  ASSERT_TRUE(rfctest::runProgram(
      {"openssl", "pkey", "-in", (m_folder / "key.pem").string(), "-pubout", "-out", (m_folder / "key.pub").string()}));
  // Signs the finished list; changing the list after this step would invalidate the signature. The
  // keys stay outside the served folder.
  ASSERT_TRUE(rfctest::runProgram({"openssl", "pkeyutl", "-sign", "-inkey", (m_folder / "key.pem").string(), "-rawin",
                                   "-in", (m_site / "app" / "filelist.xml").string(), "-out",
                                   (m_site / "app" / "filelist.xml.sig").string()}));
  rfctest::PythonHttpServer server(m_site);

  // The check: list and signature, verified before the list is read.
  const std::string listUrl = server.address() + "app/filelist.xml";
  ASSERT_TRUE(CHttpDownloader(nullptr, m_options).DownloadUrl(listUrl, m_module / "filelist.xml"));
  ASSERT_TRUE(
      CHttpDownloader(nullptr, m_options).DownloadUrl(updater::signatureUrl(listUrl), m_module / "filelist.xml.sig"));
  std::string error;
  ASSERT_TRUE(updater::verifyFileListSignature(m_module / "filelist.xml", m_module / "filelist.xml.sig",
                                               qvtest::readFile(m_folder / "key.pub"), error))
      << error;
  CFileListReader reader;
  reader.SetInstallPath(m_install);
  std::string address, port, path;
  ASSERT_TRUE(reader.Parse(m_module / "filelist.xml", address, port, path));
  // The escaping name is reported separately and does not become an entry, so three of the four
  // listed files remain.
  EXPECT_EQ(reader.GetRefusedNames(), std::vector<std::string>{"../escape"});
  const auto entries = reader.TakeEntries();
  ASSERT_EQ(entries.size(), 3u);

  // The run: one group for the run, opened at its first backup.
  CBackupDB::BeginSharedRun();
  EXPECT_TRUE(installEntry(*entries[0], server.port()));
  EXPECT_TRUE(installEntry(*entries[1], server.port()));
  EXPECT_FALSE(installEntry(*entries[2], server.port())) << "a digest mismatch fails the entry";
  EXPECT_FALSE(fs::exists(m_install / "bad.bin"));
  EXPECT_EQ(qvtest::readFile(m_install / "bin" / "tool"), "new tool, longer");
  // installEntry() never sets the mode of the target, so 0750 has to survive the atomic
  // replacement itself.
  EXPECT_EQ(modeOf(m_install / "bin" / "tool"), 0750u);
  EXPECT_EQ(qvtest::readFile(m_install / "readme.txt"), "fresh");
  const fs::path database = m_module / updater::kBackupDatabaseName;
  // Two entries were installed but only the replaced one has a row: the digest of "old tool", its
  // 8 bytes, and group 1.
  EXPECT_EQ(dbtest::runSqliteTool(database, "SELECT path, hash, size, backup_group, install_path FROM backup_info;"),
            "bin/tool|" + *platform::md5HexOfBytes("old tool") + "|8|1|" + m_install.string() + "\n");
  EXPECT_EQ(CBackupDB::GetSharedRunGroup(), 1);

  // Cancelled: the run's group is rolled back, and only that.
  EXPECT_TRUE(updater::RollbackGroup(CBackupDB::GetSharedRunGroup(), m_module).empty());
  EXPECT_EQ(qvtest::readFile(m_install / "bin" / "tool"), "old tool");
  EXPECT_EQ(modeOf(m_install / "bin" / "tool"), 0750u);
  EXPECT_EQ(qvtest::readFile(m_install / "readme.txt"), "fresh") << "files new to the installation stay";
  EXPECT_TRUE(fs::is_empty(m_module / updater::kBackupFolderName));
  // A completed rollback uses up its records: the group and its file rows are both gone, as is the
  // backup copy.
  EXPECT_EQ(dbtest::runSqliteTool(database, "SELECT count(*) FROM backup_group; SELECT count(*) FROM backup_info;"),
            "0\n0\n");
}

}  // namespace
