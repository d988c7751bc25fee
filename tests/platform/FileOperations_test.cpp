/*
 * Runs the platform's file and path functions against the real file system and checks what they
 * leave there with plain calls such as stat. The file tests share a fixture that takes a new
 * folder before each test, and several count that folder's entries to catch leftovers. Most calls
 * report failure through a bool and an error code, so both outcomes are tested. The umask and the
 * environment variables changed here belong to the whole process, so nothing else may depend on
 * them meanwhile.
 */
#include "platform/AtomicFile.h"
#include "platform/ProgramPaths.h"
#include "platform/TemporaryFile.h"
#include "tests/support/TestEnvironment.h"

#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class FileOperations : public ::testing::Test {
 protected:
  void SetUp() override { m_folder = qvtest::freshFolder(); }
  // The error code is not passed on. Callers compare the result with a non-empty text, so a read
  // that leaves the string empty fails their check.
  static std::string read(const fs::path& p) {
    std::string content;
    std::error_code ec;
    platform::readWholeFile(p, content, ec);
    return content;
  }
  // Counts direct entries only, hidden ones included, so 1 after a write means the target stands
  // alone in the folder.
  static int entriesIn(const fs::path& dir) {
    return static_cast<int>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
  }
  fs::path m_folder;
};

TEST_F(FileOperations, AtomicWriteReplacesWholeAndKeepsPermissions) {
  fs::path target = m_folder / "config.xml";
  std::error_code ec;
  // The length 3 is needed: built from the bare literal, the string would end at the zero byte and
  // hold only "a".
  ASSERT_TRUE(platform::writeFileAtomically(target, std::string("a\0b", 3), ec)) << ec.message();
  EXPECT_EQ(read(target), std::string("a\0b", 3));
  ::chmod(target.c_str(), 0640);
  ASSERT_TRUE(platform::writeFileAtomically(target, "new", ec));
  EXPECT_EQ(read(target), "new");
  struct stat info {};
  ::stat(target.c_str(), &info);
  // The mask drops the file type bits: 0100640 & 0777 gives 0640.
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_EQ(entriesIn(m_folder), 1) << "no temporary file is left behind";
}

TEST_F(FileOperations, NewFilesTakeTheUmaskWhichOtherThreadsKeepSeeing) {
  // With this mask a file asked for with 0666 gets 0666 & ~027 = 0640, the mode both checks below
  // expect.
  const mode_t saved = ::umask(027);
  // While new files are written atomically, a file another thread creates must keep
  // getting the process's umask: reading the mask must never change it, even briefly.
  std::atomic<bool> writing{true};
  std::thread writer([&] {
    std::error_code ec;
    for (int i = 0; i < 300; ++i) platform::writeFileAtomically(m_folder / ("new" + std::to_string(i)), "x", ec);
    writing = false;
  });
  int wrongModes = 0;
  // Probes go on for as long as the writer runs. Eight names are used in turn, and each probe is
  // unlinked before its name comes round again.
  for (int i = 0; writing; ++i) {
    const fs::path probe = m_folder / ("probe" + std::to_string(i % 8));
    // O_EXCL makes the open fail on an existing file, so a descriptor means a new file whose mode
    // came from the umask of that moment. Had the mask been 0 just then, the mode would be 0666
    // and count as wrong.
    const int fd = ::open(probe.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    struct stat info {};
    if (fd >= 0 && ::fstat(fd, &info) == 0 && (info.st_mode & 0777) != 0640) ++wrongModes;
    if (fd >= 0) ::close(fd);
    ::unlink(probe.c_str());
  }
  // A std::thread destroyed while still joinable ends the program, so the join comes before the
  // ASSERT below, which may return early.
  writer.join();
  ::umask(saved);
  EXPECT_EQ(wrongModes, 0);
  struct stat info {};
  ASSERT_EQ(::stat((m_folder / "new0").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u) << "0666 less the umask";
}

TEST_F(FileOperations, AtomicWriteTakesNamesUpToTheSystemLimit) {
  // The temporary name must still fit when the target's name alone nearly fills the limit.
  const fs::path target = m_folder / std::string(250, 'n');
  std::error_code ec;
  // Common Linux file systems allow 255 bytes for a name, so 250 leaves five for anything added to
  // it.
  ASSERT_TRUE(platform::writeFileAtomically(target, "long", ec)) << ec.message();
  EXPECT_EQ(read(target), "long");
  EXPECT_EQ(entriesIn(m_folder), 1);
}

TEST_F(FileOperations, FailedAtomicWriteLeavesTargetAndNoLeftovers) {
  // A folder in the target's place cannot be replaced by a file.
  fs::path target = m_folder / "taken";
  fs::create_directory(target);
  std::error_code ec;
  EXPECT_FALSE(platform::writeFileAtomically(target, "x", ec));
  EXPECT_TRUE(ec);
  EXPECT_TRUE(fs::is_directory(target));
  // The one entry is the folder "taken" itself.
  EXPECT_EQ(entriesIn(m_folder), 1);
  // A missing folder fails too, without creating anything.
  EXPECT_FALSE(platform::writeFileAtomically(m_folder / "missing" / "f", "x", ec));
  EXPECT_FALSE(fs::exists(m_folder / "missing"));
}

TEST_F(FileOperations, CopyAndReadReportMissingSources) {
  std::error_code ec;
  EXPECT_FALSE(platform::copyFileAtomically(m_folder / "nope", m_folder / "dest", ec));
  EXPECT_FALSE(fs::exists(m_folder / "dest"));
  std::string content;
  EXPECT_FALSE(platform::readWholeFile(m_folder, content, ec)) << "a folder is not a file";
  ASSERT_EQ(::mkfifo((m_folder / "fifo").c_str(), 0600), 0);
  // A plain blocking open of a FIFO for reading waits for a writer, and none comes here, so a
  // wrong implementation would hang this test instead of failing it.
  EXPECT_FALSE(platform::readWholeFile(m_folder / "fifo", content, ec)) << "a FIFO is refused, not waited on";
  ASSERT_TRUE(platform::writeFileAtomically(m_folder / "src", "payload", ec));
  ASSERT_TRUE(platform::copyFileAtomically(m_folder / "src", m_folder / "dest", ec));
  EXPECT_EQ(read(m_folder / "dest"), "payload");
}

TEST_F(FileOperations, TemporaryFileIsPrivateNamedAndRemoved) {
  fs::path made;
  {
    platform::TemporaryFile temp(m_folder, "qva", ".html");
    ASSERT_TRUE(temp.valid());
    // The path is copied out of the block so that it can still be checked once the object is gone.
    made = temp.path();
    EXPECT_EQ(made.parent_path(), m_folder);
    EXPECT_EQ(made.extension(), ".html");
    // A search back from position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(made.filename().string().rfind("qva", 0), 0u);
    struct stat info {};
    ::stat(made.c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Close-on-exec from the start: no program started meanwhile inherits the file.
    EXPECT_TRUE(::fcntl(temp.descriptor(), F_GETFD) & FD_CLOEXEC);
  }
  EXPECT_FALSE(fs::exists(made));
  platform::TemporaryFile failed(m_folder / "missing", "qva", ".txt");
  EXPECT_FALSE(failed.valid());
  EXPECT_TRUE(failed.error());
}

TEST(ProgramPaths, ApplicationDataFolderFollowsXdgRules) {
  // Copied at once, since later setenv calls may invalidate what getenv returned. A null result
  // becomes an empty string because std::string cannot be built from null.
  std::string saved = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
  ::setenv("XDG_CONFIG_HOME", "/somewhere/config", 1);
  EXPECT_EQ(platform::applicationDataFolder(), fs::path("/somewhere/config"));
  ::setenv("XDG_CONFIG_HOME", "relative/path", 1);  // ignored: not absolute
  ::setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(platform::applicationDataFolder(), fs::path("/home/someone/.config"));
  ::unsetenv("XDG_CONFIG_HOME");
  ::unsetenv("HOME");
  // With neither variable set there is no folder to name, and the result is an empty optional.
  EXPECT_FALSE(platform::applicationDataFolder().has_value());
  ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  // Holds only while the test program is built under this name.
  EXPECT_EQ(platform::executablePath().filename(), "platform_tests");
}

}  // namespace
