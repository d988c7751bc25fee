// Temporaries of a copy across file systems: recorded before they are filled, removed by
// the next run, and nothing else removed, whatever its name.

#include "updater/StaleTemporaries.h"
#include "updater/UpdaterOwnFiles.h"
#include "tests/updater/RecordingTemporaries.h"

#include "tests/support/TestEnvironment.h"
#include "updater/InstallDestination.h"
#include "updater/MoveIntoPlace.h"

#include <fstream>
#include <optional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

void writeFile(const fs::path& path, const std::string& content) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

dev_t deviceOf(const fs::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_dev : 0;
}

// A folder on another file system than the scratch folder (the shared-memory one), removed
// with the object; empty when there is none.
class OtherFileSystemFolder {
 public:
  OtherFileSystemFolder() {
    const fs::path shared = "/dev/shm";
    std::error_code ec;
    if (!fs::is_directory(shared, ec) || deviceOf(shared) == deviceOf(qvtest::scratchFolder())) return;
    m_folder = shared / ("qv-xdev-" + std::to_string(::getpid()));
    fs::create_directories(m_folder, ec);
    if (ec) m_folder.clear();
  }
  ~OtherFileSystemFolder() {
    std::error_code ec;
    if (!m_folder.empty()) fs::remove_all(m_folder, ec);
  }
  const fs::path& path() const { return m_folder; }

 private:
  fs::path m_folder;
};

TEST(StaleTemporaries, OnlyTheRecordedTemporariesThatAreStillThereAreRemoved) {
  const fs::path folder = qvtest::freshFolder();
  const fs::path record = folder / "module" / updater::kTemporaryRecordName;
  fs::create_directories(record.parent_path());
  const fs::path recorded[] = {folder / "product/bin/.tool.Ab12Cd.tmp", folder / "elsewhere/.xdev.txt.Zz9Yy8.tmp"};
  for (const fs::path& path : recorded) {
    writeFile(path, "half a file");
    ASSERT_TRUE(updatertest::recordExistingTemporary(record, path));
  }
  // Look-alikes the user made, and recorded names that are not (or no longer) temporaries.
  const fs::path kept[] = {folder / "product/bin/.tool.Ef34Gh.tmp", folder / "product/.ro.txt.backup.tmp",
                           folder / "product/notes.txt", folder / "product/.link.Ab12Cd.tmp.target"};
  for (const fs::path& path : kept) writeFile(path, "the user's");
  const fs::path link = folder / "product/.link.Ab12Cd.tmp";
  fs::create_symlink(kept[3], link);
  // A link is never a temporary the updater made: it is not even recorded.
  EXPECT_FALSE(updatertest::recordExistingTemporary(record, link));
  ASSERT_TRUE(updatertest::recordExistingTemporary(record, kept[2]));
  const fs::path gone = folder / "product/.gone.Qq1Ww2.tmp";
  writeFile(gone, "removed since");
  ASSERT_TRUE(updatertest::recordExistingTemporary(record, gone));
  fs::remove(gone);

  updater::removeRecordedTemporaries(record);
  for (const fs::path& path : recorded) EXPECT_FALSE(fs::exists(path)) << path;
  for (const fs::path& path : kept) EXPECT_EQ(qvtest::readFile(path), "the user's") << path;
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_FALSE(fs::exists(record)) << "a record is used once";
  updater::removeRecordedTemporaries(record);  // no record: nothing to do
}

// A record can name files the updater never made: one written by hand or by another
// program, one of an older updater (paths only), or a recorded temporary whose path now
// holds another file. None of them is removed; only the exact file recorded is.
TEST(StaleTemporaries, OnlyTheVeryFileThatWasRecordedIsRemoved) {
  const fs::path folder = qvtest::freshFolder();
  const fs::path record = folder / "module" / updater::kTemporaryRecordName;
  fs::create_directories(record.parent_path());
  const fs::path home = folder / "home";
  const fs::path recorded = folder / "product/bin/.tool.Ab12Cd.tmp";
  writeFile(recorded, "half a file");
  ASSERT_TRUE(updatertest::recordExistingTemporary(record, recorded));
  const fs::path replaced = folder / "product/bin/.tool.Xy34Zw.tmp";
  writeFile(replaced, "half a file");
  ASSERT_TRUE(updatertest::recordExistingTemporary(record, replaced));
  // The user's file now lies where the recorded one was (made before that one goes, so it
  // cannot get its inode).
  writeFile(folder / "product/bin/users", "the user's");
  fs::rename(folder / "product/bin/users", replaced);

  const fs::path pathOnly = home / ".notes.Ab12Cd.tmp";
  const fs::path wrongIdentity = home / ".draft.Ab12Cd.tmp";
  // The user's own files under their true identities, in names near the temporaries' form.
  const fs::path nearForms[] = {home / "draft.txt",         home / ".notes.backups.tmp", home / ".draft.tmp",
                                home / ".notes.Ab-2Cd.tmp", home / ".Ab12Cd.tmp",       home / ".notes.Ab12Cd.tmp.tmp"};
  for (const fs::path& path : {pathOnly, wrongIdentity}) writeFile(path, "the user's");
  std::vector<std::string> forged = {pathOnly.string(), "1 1 " + wrongIdentity.string(),
                                     "x y " + wrongIdentity.string()};
  for (const fs::path& path : nearForms) {
    writeFile(path, "the user's");
    struct stat real {};
    ASSERT_EQ(::lstat(path.c_str(), &real), 0);
    forged.push_back(std::to_string(real.st_dev) + " " + std::to_string(real.st_ino) + " " + path.string());
  }
  {
    std::ofstream out(record, std::ios::binary | std::ios::app);
    for (const std::string& entry : forged) out << entry << '\0';
  }

  updater::removeRecordedTemporaries(record);
  EXPECT_FALSE(fs::exists(recorded));
  for (const fs::path& path : {replaced, pathOnly, wrongIdentity}) EXPECT_EQ(qvtest::readFile(path), "the user's") << path;
  for (const fs::path& path : nearForms) EXPECT_EQ(qvtest::readFile(path), "the user's") << path;
  EXPECT_FALSE(fs::exists(record));
  EXPECT_FALSE(updatertest::recordExistingTemporary(record, folder / "product/.gone.Qq1Ww2.tmp")) << "nothing there to record";
}

TEST(StaleTemporaries, ACopyAcrossFileSystemsKilledHalfWayLeavesATemporaryTheNextRunRemoves) {
  const OtherFileSystemFolder other;
  if (other.path().empty()) GTEST_SKIP() << "no folder on another file system than the scratch folder";
  const fs::path folder = qvtest::freshFolder();
  const fs::path record = folder / updater::kTemporaryRecordName;
  const fs::path product = folder / "product";
  // The installed name is a link into a sub-folder: the copy is made where the link ends.
  writeFile(product / "sub/xdev.txt", "old");
  fs::create_symlink("sub/xdev.txt", product / "xdev.txt");
  std::string made;
  std::optional<updater::DownloadTarget> downloaded = updater::DownloadTarget::create(other.path(), "xdev.txt", made);
  ASSERT_TRUE(downloaded) << made;
  std::error_code written;
  ASSERT_TRUE(platform::writeAllBytes(downloaded->descriptor(), std::string(1 << 20, 'n'), written)) << written;

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The copy may write only a little: the system ends the process in the middle of it.
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::error_code ec;
    std::string why;
    const auto destination = updater::openInstallDestination({}, product, product / "xdev.txt", false, why);
    if (!destination) _exit(2);
    updater::moveIntoPlace(*downloaded, destination->folder, destination->name, 0644, record, ec);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the copy was not cut short";
  std::vector<fs::path> left;
  for (const auto& entry : fs::directory_iterator(product / "sub"))
    if (entry.path().filename() != "xdev.txt") left.push_back(entry.path());
  ASSERT_EQ(left.size(), 1u) << "the half copy lies beside the link's target";
  EXPECT_EQ(qvtest::readFile(product / "sub/xdev.txt"), "old");

  updater::removeRecordedTemporaries(record);
  EXPECT_FALSE(fs::exists(left[0]));
  EXPECT_EQ(qvtest::readFile(product / "sub/xdev.txt"), "old");
  EXPECT_TRUE(fs::is_symlink(product / "xdev.txt"));
}

}  // namespace
