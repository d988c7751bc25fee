// The exclusive file lock that keeps runs of one installation apart.

#include "platform/FileLock.h"

#include "tests/support/TestEnvironment.h"

#include <csignal>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using platform::FileLock;

// Checks who may hold a lock file, and when it becomes free again, within one process and across
// several. Each test works in its own fresh folder. The helper locks through a FileLock of its own
// that is gone on return, so it probes the state without keeping the lock: Busy means another
// holder exists, Held that the path was free.
class FileLockTest : public ::testing::Test {
 protected:
  void SetUp() override { m_folder = qvtest::freshFolder(); }
  FileLock::State lockOnce(const fs::path& path) {
    FileLock lock(path);
    std::error_code ec;
    return lock.tryLock(ec);
  }
  fs::path m_folder;
};

TEST_F(FileLockTest, OneHolderAtATimeAndTheFileStaysForTheNext) {
  const fs::path path = m_folder / "run.lock";
  auto first = std::make_unique<FileLock>(path);
  std::error_code ec;
  ASSERT_EQ(first->tryLock(ec), FileLock::State::Held) << ec.message();
  // Asking again through the object that already holds the lock answers Held, not Busy.
  EXPECT_EQ(first->tryLock(ec), FileLock::State::Held);
  // The probe runs in the same process, where an fcntl record lock would be granted again, so
  // holders must be told apart by object.
  EXPECT_EQ(lockOnce(path), FileLock::State::Busy);
  first.reset();
  EXPECT_TRUE(fs::exists(path));
  EXPECT_EQ(lockOnce(path), FileLock::State::Held);
}

// A holder killed without a chance to clean up leaves no stale lock, and a program the
// holder started does not keep it once the holder has let go.
TEST_F(FileLockTest, AKilledHolderOrAProgramItStartedKeepsNoLock) {
  const fs::path path = m_folder / "run.lock";
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  // The child reports its result through the pipe and then sleeps with the lock held until it is
  // killed, so no destructor releases it.
  if (holder == 0) {
    FileLock lock(path);
    std::error_code ec;
    const char state = lock.tryLock(ec) == FileLock::State::Held ? 'y' : 'n';
    (void)!::write(ready[1], &state, 1);
    ::pause();
    ::_exit(0);
  }
  char state = 0;
  // Blocks until the child has tried the lock; probing earlier could find the path still free.
  ASSERT_EQ(::read(ready[0], &state, 1), 1);
  ::close(ready[0]);
  ::close(ready[1]);
  ASSERT_EQ(state, 'y');
  EXPECT_EQ(lockOnce(path), FileLock::State::Busy);
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);

  pid_t started = -1;
  {
    FileLock lock(path);
    std::error_code ec;
    ASSERT_EQ(lock.tryLock(ec), FileLock::State::Held);
    char sleepName[] = "sleep", seconds[] = "30";
    char* arguments[] = {sleepName, seconds, nullptr};
    // The program outlives the block below which the lock is released. A lock descriptor inherited
    // by it could keep the lock taken, and the next probe would answer Busy.
    ASSERT_EQ(::posix_spawnp(&started, "sleep", nullptr, nullptr, arguments, environ), 0);
  }
  EXPECT_EQ(lockOnce(path), FileLock::State::Held);
  ::kill(started, SIGKILL);
  ::waitpid(started, nullptr, 0);
}

TEST_F(FileLockTest, APathThatCannotBeLockedSaysWhyAndCreatesNothing) {
  const fs::path target = m_folder / "elsewhere";
  // The link dangles: following it while creating the lock file would make "elsewhere", which is
  // checked for at the end.
  fs::create_symlink(target, m_folder / "linked.lock");
  const struct {
    fs::path path;
    std::errc error;
  } cases[] = {
      {m_folder / "missing" / "run.lock", std::errc::no_such_file_or_directory},
      {m_folder / "linked.lock", std::errc::too_many_symbolic_link_levels},
  };
  for (const auto& c : cases) {
    FileLock lock(c.path);
    std::error_code ec;
    EXPECT_EQ(lock.tryLock(ec), FileLock::State::Failed) << c.path;
    EXPECT_EQ(ec, std::make_error_code(c.error)) << ec.message();
  }
  EXPECT_FALSE(fs::exists(target));
  EXPECT_FALSE(fs::exists(m_folder / "missing"));
}

}  // namespace
