// The single-instance lock and the local socket between updater instances.

#include "platform/InstanceChannel.h"

#include "tests/support/TestEnvironment.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalSocket>

#include <chrono>
#include <cstdlib>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using platform::InstanceChannel;
using platform::InstanceSendResult;

constexpr const char* kName = "BrenwickUpdaterUniqueInstance";

class InstanceChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A socket path must fit in 108 bytes: a short private folder, as the runtime folder is.
    char folder[] = "/tmp/qv-instance-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    m_folder = folder;
    platform::setInstanceFolder(m_folder);
  }
  void TearDown() override {
    platform::setInstanceFolder({});
    std::error_code ec;
    fs::remove_all(m_folder, ec);
  }

  // Runs the event loop until the future is ready (the server answers on this thread).
  template <typename T>
  T pumpUntil(std::future<T>& result) {
    while (result.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return result.get();
  }

  fs::path m_folder;
};

TEST_F(InstanceChannelTest, OnlyOneHolderAtATimeAndTheLockIsFreedAtTheEnd) {
  {
    InstanceChannel first(kName);
    EXPECT_TRUE(first.isFirst());
    InstanceChannel second(kName);
    EXPECT_FALSE(second.isFirst());
    EXPECT_FALSE(second.listen([](const std::string&) { return std::string(); }));
    InstanceChannel otherName("SomethingElse");
    EXPECT_TRUE(otherName.isFirst());
  }
  InstanceChannel later(kName);
  EXPECT_TRUE(later.isFirst());
}

TEST_F(InstanceChannelTest, ACrashedHoldersLockIsTakenOver) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    InstanceChannel holder(kName);
    _exit(holder.isFirst() ? 0 : 3);  // ends without releasing anything
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(fs::exists(m_folder / (std::string(kName) + ".lock")));
  InstanceChannel next(kName);
  EXPECT_TRUE(next.isFirst());
}

TEST_F(InstanceChannelTest, ALiveHoldersLockIsNeverBroken) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    InstanceChannel holder(kName);
    const char byte = holder.isFirst() ? 1 : 0;
    if (::write(ready[1], &byte, 1) != 1) _exit(4);
    ::sleep(1);
    _exit(0);
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ASSERT_EQ(byte, 1);
  // The holder is alive and its lock file is old enough to look stale by age.
  const fs::path lockFile = m_folder / (std::string(kName) + ".lock");
  fs::last_write_time(lockFile, fs::file_time_type::clock::now() - std::chrono::hours(1));
  EXPECT_FALSE(InstanceChannel(kName).isFirst());
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ::close(ready[0]);
  ::close(ready[1]);
  EXPECT_TRUE(InstanceChannel(kName).isFirst());
}

TEST_F(InstanceChannelTest, MessagesReachTheListenerAndAnswersComeBack) {
  int argc = 1;
  char name[] = "test";
  char* argv[] = {name, nullptr};
  QCoreApplication application(argc, argv);
  std::vector<std::string> received;
  InstanceChannel first(kName);
  ASSERT_TRUE(first.listen([&](const std::string& message) {
    received.push_back(message);
    // "late" is answered only well after the sender's limit, so that sender never sees an
    // answer however the threads are scheduled.
    if (message == "late") std::this_thread::sleep_for(std::chrono::milliseconds(400));
    return message == "exit" || message == "late" ? std::string("done") : std::string();
  }));
  // Only the user can reach the socket.
  struct stat status {};
  ASSERT_EQ(::stat((m_folder / kName).c_str(), &status), 0);
  EXPECT_TRUE(S_ISSOCK(status.st_mode));
  EXPECT_EQ(status.st_mode & 077, 0u);

  auto check = std::async(std::launch::async, [] { return InstanceChannel::send(kName, "check", false); });
  EXPECT_EQ(pumpUntil(check), InstanceSendResult::Sent);
  std::string answer;
  auto exit = std::async(std::launch::async, [&answer] { return InstanceChannel::send(kName, "exit", true, &answer); });
  EXPECT_EQ(pumpUntil(exit), InstanceSendResult::Answered);
  EXPECT_EQ(answer, "done");
  // A listener that closes without an answer, and one that keeps the sender waiting past
  // its limit, are no answer: a stop that was not confirmed is not reported as done.
  auto unanswered = std::async(std::launch::async, [] { return InstanceChannel::send(kName, "other", true); });
  EXPECT_EQ(pumpUntil(unanswered), InstanceSendResult::NoAnswer);
  auto tooLate = std::async(std::launch::async, [] {
    return InstanceChannel::send(kName, "late", true, nullptr, std::chrono::milliseconds(20));
  });
  EXPECT_EQ(pumpUntil(tooLate), InstanceSendResult::NoAnswer);
  QElapsedTimer wait;
  wait.start();
  while (received.size() < 3 && wait.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  // The last sender may go before its message is read.
  ASSERT_GE(received.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(received.begin(), received.begin() + 3),
            (std::vector<std::string>{"check", "exit", "other"}));
}

TEST_F(InstanceChannelTest, NobodyListeningIsReportedAtOnce) {
  EXPECT_EQ(InstanceChannel::send(kName, "exit", true), InstanceSendResult::NoListener);
  InstanceChannel first(kName);  // holds the lock, but does not listen
  EXPECT_EQ(InstanceChannel::send(kName, "check", false), InstanceSendResult::NoListener);
}

TEST_F(InstanceChannelTest, HostilePeersDoNotBlockTheListener) {
  int argc = 1;
  char name[] = "test";
  char* argv[] = {name, nullptr};
  QCoreApplication application(argc, argv);
  std::vector<std::string> received;
  InstanceChannel first(kName);
  ASSERT_TRUE(first.listen([&](const std::string& message) {
    received.push_back(message);
    return std::string("ok");
  }));
  // One peer says nothing and stays; another floods without a line end.
  auto hostile = std::async(std::launch::async, [this] {
    QLocalSocket silent, flood;
    silent.connectToServer(QString::fromStdString((m_folder / kName).string()));
    flood.connectToServer(QString::fromStdString((m_folder / kName).string()));
    if (!silent.waitForConnected(2000) || !flood.waitForConnected(2000)) return false;
    flood.write(QByteArray(100000, 'x'));
    flood.waitForBytesWritten(2000);
    // The flood is cut off.
    flood.waitForDisconnected(5000);
    const bool cut = flood.state() == QLocalSocket::UnconnectedState;
    std::string answer;
    const bool answered = InstanceChannel::send(kName, "check", true, &answer) == InstanceSendResult::Answered;
    return cut && answered && answer == "ok";
  });
  EXPECT_TRUE(pumpUntil(hostile));
  EXPECT_EQ(received, std::vector<std::string>{"check"});
}

}  // namespace
