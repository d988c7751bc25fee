// The controller and the product workers against a real update server on loopback: a
// product installed into a scratch folder, the product list in scratch registry hives,
// and the backup database and folder beside a scratch updater folder.

#include "platform/InstanceChannel.h"
#include "tests/database/SqliteTool.h"
#include "tests/updater/UpdateServerFixture.h"
#include "updater/CDoUpdate.h"
#include "updater/Rollback.h"

#include <atomic>
#include <boost/thread/thread.hpp>
#include <chrono>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using updatertest::UpdateServerFixture;

class UpdateRunTest : public UpdateServerFixture {
 protected:
  // Runs the controller's update to its completion (or to the limit); counts completions.
  bool runToCompletion(CDoUpdate& controller, int& completions) {
    controller.SetFinishedCallback([&completions] { ++completions; });
    controller.UpdateAll();
    return updatertest::EventLoopApplication::pumpUntil(
        [&] { return completions > 0 && controller.GetItems().empty(); });
  }

  std::string backupRows() {
    return dbtest::runSqliteTool(m_module / "UpdateBackup.db", "select path from backup_info order by path;");
  }
};

TEST_F(UpdateRunTest, TheProductListKeepsCompleteProductsWithUpdatesInRegistryOrder) {
  const fs::path upToDate = installProduct("current");
  writeInstalled(upToDate, "bin/tool", m_newTool);
  writeInstalled(upToDate, "data/new.txt", m_newText);
  registerProduct("Zed", "Zed", listAddress(), installProduct("zed").string(), "zed.png");
  registerProduct("prod a2", "Prod A2", listAddress(), installProduct("a2").string(), "");  // no icon file
  registerProduct("Prod A", "Prod A", listAddress(), installProduct("a").string(), "a.png");
  registerProduct("Middle", "Middle", listAddress(), upToDate.string(), "m.png");
  registerProduct("Broken", "Broken", "http://127.0.0.1:1/none.xml", installProduct("broken").string(), "b.png");

  CDoUpdate controller;
  controller.SetMessages(&m_messages);
  ASSERT_TRUE(controller.LoadSoftwareList());
  std::vector<std::string> names;
  for (const auto& item : controller.GetItems()) names.push_back(item->GetName());
  EXPECT_EQ(names, (std::vector<std::string>{"Prod A", "Zed"}));
  EXPECT_EQ(controller.GetChangeLog(), "====Prod A====\r\nFixed things\r\n====Zed====\r\nFixed things\r\n");
  // Every check went through the one list file beside the updater, removed afterwards.
  EXPECT_FALSE(fs::exists(m_module / "filelist.xml"));

  controller.KeepOnly(1);
  ASSERT_EQ(controller.GetItems().size(), 1u);
  EXPECT_EQ(controller.GetItems()[0]->GetName(), "Zed");
  controller.KeepOnly(5);  // out of range: nothing happens
  EXPECT_EQ(controller.GetItems().size(), 1u);
}

TEST_F(UpdateRunTest, AProductWithARelativeInstallationFolderIsNeverTouched) {
  const fs::path startedIn = fs::current_path();
  registerProduct("P", "P", listAddress(), "relative-product", "p.png");
  CDoUpdate controller;
  EXPECT_FALSE(controller.LoadSoftwareList());
  EXPECT_FALSE(fs::exists(startedIn / "relative-product"));
  EXPECT_FALSE(fs::exists(startedIn / "UpdateDownload"));
}

TEST_F(UpdateRunTest, NoListKeyOrNoProductStartsNothing) {
  CDoUpdate controller;
  EXPECT_FALSE(controller.LoadSoftwareList());
  controller.UpdateAll();
  EXPECT_FALSE(controller.IsBusy());
  controller.Stop();  // idle: nothing to stop, nothing rolled back
  EXPECT_FALSE(fs::exists(m_module / "UpdateBackup.db"));
}

TEST_F(UpdateRunTest, AFullRunReplacesVerifiesAndBacksUpEveryFile) {
  const fs::path product = installProduct("product");
  writeInstalled(product, "bin/tool", m_oldTool, 0750);
  registerProduct("P", "P", listAddress(), product.string(), "p.png");

  CDoUpdate controller;
  controller.SetMessages(&m_messages);
  std::atomic<int> steps{0};
  std::atomic<int> lastPercent{-1};
  controller.SetStepCallback([&steps] { ++steps; });
  controller.SetItemProgressCallback([&lastPercent](int, int percent) { lastPercent = percent; });
  ASSERT_TRUE(controller.LoadSoftwareList());
  int completions = 0;
  ASSERT_TRUE(runToCompletion(controller, completions));
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(controller.AllSucceeded());
  EXPECT_FALSE(controller.IsBusy());
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(lastPercent, 100);

  EXPECT_EQ(qvtest::readFile(product / "bin/tool"), m_newTool);
  EXPECT_EQ(fs::status(product / "bin/tool").permissions() & fs::perms::all, fs::perms(0750));
  EXPECT_EQ(qvtest::readFile(product / "data/new.txt"), m_newText);
  // Only the replaced file was backed up, with its old content and mode.
  EXPECT_EQ(backupRows(), "bin/tool\n");
  const auto copies = filesIn(m_module / "UpdateBackup");
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(qvtest::readFile(copies[0]), m_oldTool);
  EXPECT_EQ(fs::status(copies[0]).permissions() & fs::perms::all, fs::perms(0750));
  EXPECT_TRUE(filesIn(product / "UpdateDownload").empty());
  EXPECT_TRUE(m_messages.shown().empty());
  // After a finished run, OK starts nothing.
  controller.UpdateAll();
  EXPECT_FALSE(controller.IsBusy());
}

TEST_F(UpdateRunTest, StopRollsBackWhatTheCancelledRunReplacedAndNothingEarlier) {
  const fs::path product = installProduct("product");
  writeInstalled(product, "bin/tool", m_oldTool);
  writeInstalled(product, "data/new.txt", "old text");
  registerProduct("P", "P", listAddress(), product.string(), "p.png");

  // An earlier, finished run's group must survive the cancel of a later one.
  {
    const fs::path other = installProduct("other");
    writeInstalled(other, "bin/tool", m_oldTool);
    registerProduct("P", "P", listAddress(), other.string(), "p.png");
    CDoUpdate earlier;
    ASSERT_TRUE(earlier.LoadSoftwareList());
    earlier.KeepOnly(0);
    int completions = 0;
    ASSERT_TRUE(runToCompletion(earlier, completions));
    ASSERT_EQ(qvtest::readFile(other / "bin/tool"), m_newTool);
    registerProduct("P", "P", listAddress(), product.string(), "p.png");
  }

  CDoUpdate controller;
  controller.SetMessages(&m_messages);
  // The first installed file asks for the stop and holds its worker until it is asked to end.
  controller.SetStepCallback([&controller] {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&controller] { controller.Stop(); }, Qt::QueuedConnection);
    updatertest::waitForInterruption();
  });
  ASSERT_TRUE(controller.LoadSoftwareList());
  int completions = 0;
  controller.SetFinishedCallback([&completions] { ++completions; });
  controller.UpdateAll();
  ASSERT_TRUE(updatertest::EventLoopApplication::pumpUntil([&] { return !controller.IsBusy(); }));
  updatertest::EventLoopApplication::pumpUntil([] { return false; }, 200);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(qvtest::readFile(product / "bin/tool"), m_oldTool);
  EXPECT_EQ(qvtest::readFile(product / "data/new.txt"), "old text");
  EXPECT_EQ(qvtest::readFile(m_root / "other/bin/tool"), m_newTool);
  EXPECT_EQ(backupRows(), "bin/tool\n");  // the earlier run's row only
  // The stopped run's products stay until the next check.
  EXPECT_FALSE(controller.GetItems().empty());
}

TEST_F(UpdateRunTest, ASecondUpdaterSendingExitStopsAndRollsBackTheRun) {
  const fs::path product = installProduct("product");
  writeInstalled(product, "bin/tool", m_oldTool);
  writeInstalled(product, "data/new.txt", "old text");
  registerProduct("P", "P", listAddress(), product.string(), "p.png");

  CDoUpdate controller;
  controller.SetMessages(&m_messages);
  std::atomic<bool> firstInstalled{false};
  controller.SetStepCallback([&firstInstalled] {
    firstInstalled = true;
    updatertest::waitForInterruption();
  });
  platform::InstanceChannel channel("BrenwickUpdaterUniqueInstance");
  ASSERT_TRUE(channel.listen([&controller](const std::string& message) {
    if (message != "exit") return std::string();
    controller.Stop();
    return std::string("stopped");
  }));
  ASSERT_TRUE(controller.LoadSoftwareList());
  controller.UpdateAll();
  ASSERT_TRUE(updatertest::EventLoopApplication::pumpUntil([&] { return firstInstalled.load(); }));
  const updatertest::RunResult exit = m_copy.runPumping({"--exit"});
  EXPECT_EQ(exit.exitCode, 0) << exit.errors;
  EXPECT_FALSE(controller.IsBusy());
  EXPECT_EQ(qvtest::readFile(product / "bin/tool"), m_oldTool);
  EXPECT_EQ(qvtest::readFile(product / "data/new.txt"), "old text");
}

TEST_F(UpdateRunTest, AServerThatStopsMidFileFailsTheEntryAndReplacesNothing) {
  rfctest::ScriptedServer cut("HTTP/1.0 200 OK\r\nContent-Length: 5000\r\n\r\nonly a few bytes");
  serveList(listText(cut.port()));
  const fs::path product = installProduct("product");
  writeInstalled(product, "bin/tool", m_oldTool);
  registerProduct("P", "P", listAddress(), product.string(), "p.png");

  CDoUpdate controller;
  controller.SetMessages(&m_messages);
  ASSERT_TRUE(controller.LoadSoftwareList());
  int completions = 0;
  ASSERT_TRUE(runToCompletion(controller, completions));
  EXPECT_FALSE(controller.AllSucceeded());
  EXPECT_EQ(qvtest::readFile(product / "bin/tool"), m_oldTool);
  EXPECT_FALSE(fs::exists(product / "data/new.txt"));
  EXPECT_TRUE(filesIn(product / "UpdateDownload").empty());
  EXPECT_TRUE(filesIn(m_module / "UpdateBackup").empty());
}

TEST_F(UpdateRunTest, DigestMismatchesAndUnsafeNamesInstallNothing) {
  const fs::path outside = m_root / "outside";
  fs::create_directories(outside);
  const fs::path product = installProduct("product");
  writeInstalled(product, "bin/tool", m_oldTool);
  fs::create_directory_symlink(outside, product / "link");
  const std::vector<updatertest::ListedFile> files = {
      {"bin/tool", m_newTool, "0123456789abcdef0123456789abcdef"},
      {"data/new.txt", m_newText, upper(md5(m_newText))},  // an upper-case digest never matches
      {"link/evil.txt", m_newText, md5(m_newText)},
      {"../escape.txt", m_newText, md5(m_newText)}};
  serveList(listText(m_server->port(), files), files);
  registerProduct("P", "P", listAddress(), product.string(), "p.png");

  CDoUpdate controller;
  controller.SetMessages(&m_messages);
  if (controller.LoadSoftwareList()) {
    int completions = 0;
    ASSERT_TRUE(runToCompletion(controller, completions));
    EXPECT_FALSE(controller.AllSucceeded());
  }
  EXPECT_EQ(qvtest::readFile(product / "bin/tool"), m_oldTool);
  EXPECT_FALSE(fs::exists(product / "data/new.txt"));  // downloaded into place, then deleted
  EXPECT_TRUE(filesIn(outside).empty());
  EXPECT_FALSE(fs::exists(m_root / "escape.txt"));
  EXPECT_TRUE(filesIn(m_module / "UpdateBackup").empty());
}

TEST_F(UpdateRunTest, ProductsFinishingTogetherRaiseOneCompletion) {
  for (int i = 0; i < 6; ++i) {
    const std::string name = "p" + std::to_string(i);
    registerProduct(name, name, listAddress(), installProduct(name).string(), "i.png");
  }
  CDoUpdate controller;
  controller.SetMessages(&m_messages);
  ASSERT_TRUE(controller.LoadSoftwareList());
  ASSERT_EQ(controller.GetItems().size(), 6u);
  int completions = 0;
  ASSERT_TRUE(runToCompletion(controller, completions));
  updatertest::EventLoopApplication::pumpUntil([] { return false; }, 200);
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(controller.AllSucceeded());
  for (int i = 0; i < 6; ++i) EXPECT_EQ(qvtest::readFile(m_root / ("p" + std::to_string(i)) / "bin/tool"), m_newTool);
}

TEST_F(UpdateRunTest, AKillInTheMiddleOfAnUpdateIsUndoneByARollback) {
  const fs::path product = installProduct("product");
  writeInstalled(product, "bin/tool", m_oldTool);
  writeInstalled(product, "data/new.txt", "old text", 0600);
  registerProduct("P", "P", listAddress(), product.string(), "p.png");

  // The update runs in a child process that is killed once both files were replaced.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    CDoUpdate controller;
    std::atomic<int> steps{0};
    controller.SetStepCallback([&steps] {
      if (++steps == 2) ::kill(::getpid(), SIGKILL);
    });
    if (!controller.LoadSoftwareList()) _exit(3);
    controller.UpdateAll();
    std::this_thread::sleep_for(std::chrono::seconds(60));
    _exit(4);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
  ASSERT_EQ(qvtest::readFile(product / "bin/tool"), m_newTool);
  ASSERT_EQ(qvtest::readFile(product / "data/new.txt"), m_newText);

  EXPECT_TRUE(updater::RollbackLatestGroup(m_module).empty());
  EXPECT_EQ(qvtest::readFile(product / "bin/tool"), m_oldTool);
  EXPECT_EQ(qvtest::readFile(product / "data/new.txt"), "old text");
  EXPECT_EQ(fs::status(product / "data/new.txt").permissions() & fs::perms::all, fs::perms(0600));
  EXPECT_EQ(backupRows(), "");
}

TEST_F(UpdateRunTest, NoFileIsReplacedWithoutItsBackupRow) {
  const fs::path product = installProduct("product");
  writeInstalled(product, "bin/tool", m_oldTool);
  registerProduct("P", "P", listAddress(), product.string(), "p.png");
  // A backup database that is not a database.
  std::ofstream(m_module / "UpdateBackup.db", std::ios::binary) << std::string(4096, 'x');

  CDoUpdate controller;
  controller.SetMessages(&m_messages);
  ASSERT_TRUE(controller.LoadSoftwareList());
  int completions = 0;
  ASSERT_TRUE(runToCompletion(controller, completions));
  EXPECT_FALSE(controller.AllSucceeded());
  EXPECT_EQ(qvtest::readFile(product / "bin/tool"), m_oldTool);
  // A new file needs no backup and is installed.
  EXPECT_EQ(qvtest::readFile(product / "data/new.txt"), m_newText);
  EXPECT_TRUE(filesIn(m_module / "UpdateBackup").empty());
  EXPECT_TRUE(filesIn(product / "UpdateDownload").empty());
}

TEST_F(UpdateRunTest, ABackupDatabaseThatBreaksDuringTheRunIsReportedByStop) {
  const fs::path product = installProduct("product");
  writeInstalled(product, "bin/tool", m_oldTool);
  writeInstalled(product, "data/new.txt", "old text");
  registerProduct("P", "P", listAddress(), product.string(), "p.png");

  CDoUpdate controller;
  controller.SetMessages(&m_messages);
  const fs::path database = m_module / "UpdateBackup.db";
  controller.SetStepCallback([&controller, database] {
    // The database is damaged under the run, then the user cancels.
    std::ofstream(database, std::ios::binary | std::ios::trunc) << std::string(8192, 'x');
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&controller] { controller.Stop(); }, Qt::QueuedConnection);
    updatertest::waitForInterruption();
  });
  ASSERT_TRUE(controller.LoadSoftwareList());
  controller.UpdateAll();
  ASSERT_TRUE(updatertest::EventLoopApplication::pumpUntil([&] { return !controller.IsBusy(); }));
  const auto shown = m_messages.shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].icon, updater::MessageIcon::Error);
  EXPECT_FALSE(shown[0].text.empty());
  // The backup copy is kept for a later rollback.
  EXPECT_EQ(filesIn(m_module / "UpdateBackup").size(), 1u);
}

}  // namespace
