// The controller and the product workers against a real update server on loopback: a
// product installed into a scratch folder, the product list in scratch registry hives,
// and the backup database and folder beside a scratch updater folder.

#include "platform/InstanceChannel.h"
#include "tests/database/SqliteTool.h"
#include "tests/support/NoRoomForThreads.h"
#include "tests/support/SigningKeys.h"
#include "tests/updater/UpdateServerFixture.h"
#include "updater/BackupLeftovers.h"
#include "updater/CDoUpdate.h"
#include "updater/Rollback.h"
#include "updater/StaleTemporaries.h"
#include "updater/UpdaterOwnFiles.h"
#include "tests/updater/RecordingTemporaries.h"

#include <atomic>
#include <boost/thread/thread.hpp>
#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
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

  // Loads the registered products and runs their update to its completion.
  ::testing::AssertionResult loadAndRun(CDoUpdate& controller) {
    controller.SetMessages(&m_messages);
    if (!controller.LoadSoftwareList()) return ::testing::AssertionFailure() << "no product has updates";
    int completions = 0;
    if (!runToCompletion(controller, completions)) return ::testing::AssertionFailure() << "the run did not complete";
    return ::testing::AssertionSuccess();
  }

  // Runs the update in a child process that `arm` sets up to kill itself part-way, as a
  // user's kill would; succeeds when the child ended by a signal.
  static ::testing::AssertionResult runUntilKilled(const std::function<void(CDoUpdate&)>& arm) {
    const pid_t child = fork();
    if (child < 0) return ::testing::AssertionFailure() << "fork failed";
    if (child == 0) {
      CDoUpdate controller;
      arm(controller);
      if (!controller.LoadSoftwareList()) _exit(3);
      controller.UpdateAll();
      std::this_thread::sleep_for(std::chrono::seconds(60));
      _exit(4);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) return ::testing::AssertionFailure() << "the child was lost";
    if (!WIFSIGNALED(status)) return ::testing::AssertionFailure() << "exit " << WEXITSTATUS(status);
    return ::testing::AssertionSuccess();
  }

  // Installs the old tool as the registered product "P" and updates it once, so that the
  // backup folder holds one run's copy.
  ::testing::AssertionResult installAndUpdateOnce(fs::path& product) {
    product = installProduct("product");
    writeInstalled(product, "bin/tool", m_oldTool);
    registerProduct("P", "P", listAddress(), product.string(), "p.png");
    CDoUpdate controller;
    if (!controller.LoadSoftwareList()) return ::testing::AssertionFailure() << "no product has updates";
    int completions = 0;
    if (!runToCompletion(controller, completions)) return ::testing::AssertionFailure() << "the run did not complete";
    return ::testing::AssertionSuccess();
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

// A check downloads the list and its signature into temporary files of its own, never to
// a name beside the updater: a link a list's action left there, leading to a file of the
// user's, is not written through.
TEST_F(UpdateRunTest, ACheckWritesNothingThroughALinkBesideTheUpdater) {
  const auto key = qvtest::makeSigningKey(m_root);
  const fs::path product = installProduct("product");
  writeInstalled(product, "bin/tool", m_oldTool);
  registerProduct("P", "P", listAddress(), product.string(), "p.png", key.publicBase64);
  const fs::path users = m_root / "home";
  for (const char* name : {"filelist.xml", "filelist.xml.sig"}) {
    writeInstalled(users, name, "the user's");
    fs::create_symlink(users / name, m_module / name);
  }
  CDoUpdate controller;
  controller.SetMessages(&m_messages);
  EXPECT_FALSE(controller.LoadSoftwareList());  // the list is not signed: refused
  EXPECT_EQ(controller.EmptyCheckStatus(), updater::kExitListRefused) << controller.LastCheckReport();
  for (const char* name : {"filelist.xml", "filelist.xml.sig"}) EXPECT_EQ(qvtest::readFile(users / name), "the user's");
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
  // A successful run leaves no download folder in the product.
  EXPECT_FALSE(fs::exists(product / "UpdateDownload"));
  EXPECT_TRUE(m_messages.shown().empty());
  // After a finished run, OK starts nothing.
  controller.UpdateAll();
  EXPECT_FALSE(controller.IsBusy());
}

// With no room left for a worker's thread, the run fails at once and says why, the
// controller leaves its busy state, and nothing is installed. In a child process.
TEST_F(UpdateRunTest, ARunThatGetsNoThreadFailsAtOnceAndEnds) {
  const fs::path product = installProduct("product");
  writeInstalled(product, "bin/tool", m_oldTool);
  registerProduct("P", "P", listAddress(), product.string(), "p.png");
  CDoUpdate controller;
  controller.SetMessages(&m_messages);
  ASSERT_TRUE(controller.LoadSoftwareList());
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (!qvtest::leaveNoRoomForThreads()) _exit(2);
    int completions = 0;
    const bool ended = runToCompletion(controller, completions);
    const auto shown = m_messages.shown();
    const bool told = shown.size() == 1 && shown[0].text.find("could not start") != std::string::npos;
    _exit(ended && completions == 1 && !controller.AllSucceeded() && !controller.IsBusy() && told &&
                  qvtest::readFile(product / "bin/tool") == m_oldTool
              ? 0
              : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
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
  ASSERT_TRUE(loadAndRun(controller));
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

// A list's pre-action runs before its file is downloaded into UpdateDownload/ and its
// installed file backed up into UpdateBackup/ and UpdateBackup.db, and may turn any of
// them, or a folder below, into a link elsewhere: the file then fails, and nothing is written
// where the link leads (the user's file there keeps its content, and nothing is added).
TEST_F(UpdateRunTest, AnUpdatersFolderALinkLeadsToIsNeverWritten) {
  const fs::path outside = m_root / "outside";
  const fs::path product = installProduct("product");
  const std::string download = (product / "UpdateDownload").string();
  const std::string backups = (m_module / "UpdateBackup").string();
  const std::string database = (m_module / "UpdateBackup.db").string();
  const struct {
    const char* name;
    std::string preCommand;
    fs::path usersFile;  // where a write would land through the link
    std::string said;
  } cases[] = {
      {"the download folder", "rm -rf " + download + "; ln -s " + outside.string() + " " + download,
       outside / "bin" / "tool", "is a link or no folder"},
      {"a folder below it",
       "mkdir -p " + download + "; rm -rf " + download + "/bin; ln -s " + outside.string() + " " + download + "/bin",
       outside / "tool", "is a link or no folder"},
      {"the backup database", "rm -f " + database + "; ln -s " + (outside / "backup.db").string() + " " + database,
       outside / "notes.txt", "could not be recorded in the backup database"},
      {"the backup folder", "rm -rf " + backups + "; ln -s " + outside.string() + " " + backups,
       outside / "notes.txt", "no backup copy could be made"},
  };
  registerProduct("P", "P", listAddress(), product.string(), "p.png");
  const std::vector<updatertest::ListedFile> files = {{"bin/tool", m_newTool, md5(m_newTool)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(outside);
    writeInstalled(outside, c.usersFile.lexically_relative(outside).string(), "the user's");
    writeInstalled(product, "bin/tool", m_oldTool);
    serveList(listText(m_server->port(), files, {{"bin/tool", c.preCommand}}), files);
    CDoUpdate controller;
    controller.SetMessages(&m_messages);
    ASSERT_TRUE(controller.LoadSoftwareList());
    int completions = 0;
    ASSERT_TRUE(runToCompletion(controller, completions));
    EXPECT_FALSE(controller.AllSucceeded());
    EXPECT_EQ(qvtest::readFile(c.usersFile), "the user's");
    EXPECT_EQ(filesIn(outside), std::vector<fs::path>{c.usersFile});
    EXPECT_TRUE(qvtest::readFile(product / "bin/tool") == m_oldTool) << "the tool was replaced";
    ASSERT_FALSE(m_messages.shown().empty());
    EXPECT_NE(m_messages.shown().back().text.find(c.said), std::string::npos) << m_messages.shown().back().text;
  }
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
  std::atomic<int> steps{0};
  ASSERT_TRUE(runUntilKilled([&steps](CDoUpdate& controller) {
    controller.SetStepCallback([&steps] {
      if (++steps == 2) ::kill(::getpid(), SIGKILL);
    });
  }));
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
  ASSERT_TRUE(loadAndRun(controller));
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

TEST_F(UpdateRunTest, ANewFileCutShortByAKillNeverCarriesItsNameAndARollbackRestoresNoFragment) {
  const std::string big = std::string(3000000, 'b') + "end\n";
  const std::vector<updatertest::ListedFile> files = {{"data/newbig.bin", big, md5(big)}};
  // The first server sends a part of the file, then nothing more.
  rfctest::ScriptedServer stalling(
      "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(big.size()) + "\r\n\r\n" + big.substr(0, 100000), true);
  serveList(listText(stalling.port(), files), files);
  const fs::path product = installProduct("product");
  writeInstalled(product, "keep.txt", "the user's own");
  writeInstalled(product, ".keep.txt.abcdef.tmp", "the user's own too");
  registerProduct("P", "P", listAddress(), product.string(), "p.png");

  // The update runs in a child process that is killed as soon as part of the file came in.
  ASSERT_TRUE(runUntilKilled([](CDoUpdate& controller) {
    controller.SetItemProgressCallback([](int, int) { ::kill(::getpid(), SIGKILL); });
  }));
  EXPECT_FALSE(fs::exists(fs::symlink_status(product / "data/newbig.bin")));
  EXPECT_EQ(filesIn(product / "UpdateDownload").size(), 1u) << "the fragment stays where downloads go";

  // The next run gets the whole file; it clears what the killed run left, and at its end
  // the download folder; nothing else of the product is touched.
  serveList(listText(m_server->port(), files), files);
  CDoUpdate controller;
  ASSERT_TRUE(loadAndRun(controller));
  EXPECT_TRUE(controller.AllSucceeded());
  EXPECT_EQ(qvtest::readFile(product / "data/newbig.bin"), big);
  EXPECT_FALSE(fs::exists(product / "UpdateDownload"));
  EXPECT_EQ(qvtest::readFile(product / "keep.txt"), "the user's own");
  EXPECT_EQ(qvtest::readFile(product / ".keep.txt.abcdef.tmp"), "the user's own too");
  EXPECT_TRUE(filesIn(m_module / "UpdateBackup").empty()) << "a file new to the product has nothing to back up";

  // A rollback leaves the added file as it is: no fragment comes back.
  EXPECT_TRUE(updater::RollbackLatestGroup(m_module).empty());
  EXPECT_EQ(qvtest::readFile(product / "data/newbig.bin"), big);
}

TEST_F(UpdateRunTest, TemporariesAKilledRunLeftBesideItsFilesAreRemovedByTheNextRunAndNothingElse) {
  const fs::path product = installProduct("product");
  writeInstalled(product, "bin/tool", m_oldTool);
  writeInstalled(product, "ro.txt", "read me");
  // What a killed copy across file systems leaves: recorded before it was filled.
  const std::vector<std::string> stale = {"bin/.tool.Ab12Cd.tmp", "data/.new.txt.zZ9yY8.tmp"};
  for (const auto& name : stale) {
    writeInstalled(product, name, "half a file");
    ASSERT_TRUE(updatertest::recordExistingTemporary(m_module / updater::kTemporaryRecordName, product / name));
  }
  // The user's own files, however much they look like temporaries of listed files.
  const std::vector<std::string> kept = {"bin/.tool.Ef34Gh.tmp", ".ro.txt.backup.tmp",    "bin/.tool.Ab12Cd.tmp.keep",
                                         "bin/.tool.Ab-2Cd.tmp", "bin/.other.Ab12Cd.tmp", "data/.new.txt.tmp"};
  for (const auto& name : kept) writeInstalled(product, name, "the user's");
  const std::vector<updatertest::ListedFile> files = {{"bin/tool", m_newTool, md5(m_newTool)},
                                                      {"data/new.txt", m_newText, md5(m_newText)},
                                                      {"ro.txt", "read me too", md5("read me too")}};
  serveList(listText(m_server->port(), files), files);
  registerProduct("P", "P", listAddress(), product.string(), "p.png");

  CDoUpdate controller;
  ASSERT_TRUE(loadAndRun(controller));
  EXPECT_TRUE(controller.AllSucceeded());
  for (const auto& name : stale) EXPECT_FALSE(fs::exists(product / name)) << name;
  for (const auto& name : kept) EXPECT_EQ(qvtest::readFile(product / name), "the user's") << name;
}

// The updater lives in the installation folder, as it is set up there. A list that serves
// the updater's own clean-up record, naming the user's files elsewhere, gets it refused,
// and no later run deletes anything it names.
// The record of temporaries names files by device, inode and path, and the next run
// removes what it names: a list that could write it would delete any file of the user.
// The served record names two real files outside the installation with their true
// identities and the temporaries' name form, so only the own-files check keeps them. A
// list reaches the record by its name, or through a link its own pre-action makes after
// the list was read.
TEST_F(UpdateRunTest, AListNamingTheUpdatersOwnRecordDeletesNothingOutsideTheInstallation) {
  const fs::path product = m_module;
  const fs::path home = m_root / "home";
  const std::vector<fs::path> users = {home / ".notes.Q1w2E3.tmp", home / ".draft.a9B8c7.tmp"};
  std::string record;
  for (const fs::path& path : users) {
    writeInstalled(home, path.filename().string(), "the user's");
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    record += std::to_string(status.st_dev) + ' ' + std::to_string(status.st_ino) + ' ' + path.string() + '\0';
  }
  const struct {
    const char* listedRecord;
    std::string preCommand;  // run before the tool is put in place
  } cases[] = {
      {"UpdateTemporaries.list", ""},
      {"L/UpdateTemporaries.list", "ln -sfn . " + (product / "L").string()},
  };
  registerProduct("P", "P", listAddress(), product.string(), "p.png");
  const std::string newerTool = m_newTool + "and newer\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.listedRecord);
    fs::remove(product / "L");
    for (const std::string& tool : {m_newTool, newerTool}) {
      writeInstalled(product, "bin/tool", m_oldTool);
      const std::vector<updatertest::ListedFile> files = {{"bin/tool", tool, md5(tool)},
                                                          {c.listedRecord, record, md5(record)}};
      serveList(listText(m_server->port(), files, {{"bin/tool", c.preCommand}}), files);
      const std::size_t earlier = m_messages.shown().size();
      CDoUpdate controller;
      ASSERT_TRUE(loadAndRun(controller));
      EXPECT_EQ(qvtest::readFile(product / "bin/tool"), tool);
      for (const fs::path& path : users) EXPECT_EQ(qvtest::readFile(path), "the user's") << path;
      EXPECT_FALSE(fs::exists(m_module / updater::kTemporaryRecordName));
      const std::vector<updater::UserMessage> shown = m_messages.shown();
      EXPECT_TRUE(std::any_of(shown.begin() + static_cast<std::ptrdiff_t>(earlier), shown.end(),
                              [](const updater::UserMessage& box) {
                                return box.text.find("updater's own files") != std::string::npos;
                              }))
          << "a box says the record was not written";
    }
  }
}

TEST_F(UpdateRunTest, AListedNameThatEndsInAFolderRemovesNoneOfTheUsersFilesThere) {
  const fs::path product = installProduct("product");
  writeInstalled(product, "bin/tool", m_oldTool);
  writeInstalled(product, "bin/keep.dll", "the user's library");
  writeInstalled(product, "bin/settings.ini", "the user's settings");
  for (const std::string folderName : {"bin/", "bin\\", "bin//", "bin/./", "bin/."}) {
    SCOPED_TRACE(folderName);
    const std::vector<updatertest::ListedFile> files = {{"bin/tool", m_newTool, md5(m_newTool)},
                                                        {folderName, m_newText, md5(m_newText)}};
    serveList(listText(m_server->port(), files), {files[0]});
    registerProduct("P", "P", listAddress(), product.string(), "p.png");
    writeInstalled(product, "bin/tool", m_oldTool);

    CDoUpdate controller;
    ASSERT_TRUE(loadAndRun(controller));
    EXPECT_TRUE(controller.AllSucceeded()) << "the folder's entry is refused when the list is read";
    EXPECT_EQ(qvtest::readFile(product / "bin/tool"), m_newTool);
    EXPECT_EQ(qvtest::readFile(product / "bin/keep.dll"), "the user's library");
    EXPECT_EQ(qvtest::readFile(product / "bin/settings.ini"), "the user's settings");
  }
}

TEST_F(UpdateRunTest, ABackupCopyNoRowNamesIsRemovedBeforeTheNextRunAndNothingElse) {
  fs::path product;
  ASSERT_TRUE(installAndUpdateOnce(product));
  const auto listed = filesIn(m_module / "UpdateBackup");
  ASSERT_EQ(listed.size(), 1u);
  // What a run killed in the middle of a backup copy leaves, beside files of other kinds.
  const fs::path backups = m_module / "UpdateBackup";
  writeInstalled(backups, "bakQ1w2E3.tmp", "half a copy");
  writeInstalled(backups, "bakQ1w2E3.tmp.keep", "not a copy's name");
  writeInstalled(backups, "notes.txt", "the user's");

  writeInstalled(product, "bin/tool", m_oldTool);
  CDoUpdate controller;
  ASSERT_TRUE(controller.LoadSoftwareList());
  int completions = 0;
  ASSERT_TRUE(runToCompletion(controller, completions));
  EXPECT_FALSE(fs::exists(backups / "bakQ1w2E3.tmp"));
  EXPECT_TRUE(fs::exists(listed[0]));
  EXPECT_TRUE(fs::exists(backups / "bakQ1w2E3.tmp.keep"));
  EXPECT_TRUE(fs::exists(backups / "notes.txt"));
  EXPECT_EQ(filesIn(backups).size(), 4u) << "the new run's own copy is kept";
}

// The leftovers are looked for in the backup folder itself: when a link stands in its
// place (or in a copy's), the files it leads to are not the updater's and stay.
TEST_F(UpdateRunTest, BackupLeftoversAreNeverLookedForThroughALink) {
  fs::path product;
  ASSERT_TRUE(installAndUpdateOnce(product));
  const fs::path backups = m_module / "UpdateBackup";
  const fs::path outside = m_root / "outside";
  writeInstalled(outside, "bakQ1w2E3.tmp", "the user's");
  writeInstalled(outside, "bakZ9y8X7.tmp", "the user's");
  fs::create_symlink(outside / "bakZ9y8X7.tmp", backups / "bakZ9y8X7.tmp");
  updater::removeUnlistedBackupCopies(m_module);
  EXPECT_TRUE(fs::is_symlink(backups / "bakZ9y8X7.tmp")) << "a link is no copy";

  fs::rename(backups, m_root / "moved-backups");
  fs::create_directory_symlink(outside, backups);
  updater::removeUnlistedBackupCopies(m_module);
  EXPECT_EQ(qvtest::readFile(outside / "bakQ1w2E3.tmp"), "the user's");
  EXPECT_EQ(qvtest::readFile(outside / "bakZ9y8X7.tmp"), "the user's");
}

TEST_F(UpdateRunTest, TheFirstFailureIsShownAtOnceAndTheLaterOnesTogetherAtTheEnd) {
  std::vector<updatertest::ListedFile> listed = {{"bin/tool", m_newTool, md5(m_newTool)}};
  for (int i = 0; i < 12; ++i) {
    const std::string content = "missing " + std::to_string(i);
    listed.push_back({"missing/f" + std::to_string(100 + i) + ".bin", content, md5(content)});
  }
  // The server has only the first file: every other one answers 404.
  serveList(listText(m_server->port(), listed), {listed[0]});
  const fs::path product = installProduct("product");
  registerProduct("P", "P", listAddress(), product.string(), "p.png");

  CDoUpdate controller;
  ASSERT_TRUE(loadAndRun(controller));
  EXPECT_FALSE(controller.AllSucceeded());
  EXPECT_EQ(qvtest::readFile(product / "bin/tool"), m_newTool);
  const auto shown = m_messages.shown();
  ASSERT_EQ(shown.size(), 2u);
  // Each failure names the file, the address that answered and the answer (never the
  // local download path): the first at once, a few of the rest in the summary.
  const auto failure = [this](int number) {
    const std::string name = "missing/f" + std::to_string(number) + ".bin";
    const std::string address = "http://127.0.0.1:" + std::to_string(m_server->port()) + "/files/" + name;
    return name + " could not be downloaded from " + address + ": Getting \"" + address +
           "\" response returned with status code 404.";
  };
  EXPECT_EQ(shown[0].text, failure(100));
  std::string summary = "11 more files of this update failed after the first:";
  for (int number = 101; number <= 105; ++number) summary += "\n" + failure(number);
  EXPECT_EQ(shown[1].text, summary + "\n(and 6 more)");
  EXPECT_EQ(shown[1].icon, updater::MessageIcon::Error);
}

TEST_F(UpdateRunTest, EachFailedEntrySaysWhichFileWhereFromAndWhy) {
  struct Case {
    std::string listedSize;  // as the list gives it
    std::string served;
    std::string listedHash;
    std::string expected;  // "%A" stands for the file's address
  };
  const std::string tooLong(25, 'x');
  const std::vector<Case> cases = {
      // A listed size of 0 allows nothing: a server cannot stream an "empty" file without end.
      {"0", "not empty at all", "",
       "data/file.bin could not be downloaded from %A: The download of 16 bytes is larger than the 0 bytes allowed."},
      {"10", tooLong, md5(tooLong),
       "data/file.bin could not be downloaded from %A: The download of 25 bytes is larger than the 10 bytes allowed."},
      {"3", "abc", md5("something else"),
       "data/file.bin was not installed: the file downloaded from %A does not have the digest its list gives."},
  };
  for (const Case& c : cases) {
    const std::vector<updatertest::ListedFile> files = {{"data/file.bin", c.served, c.listedHash}};
    std::string list = listText(m_server->port(), files);
    const std::string servedSize = "size=\"" + std::to_string(c.served.size()) + "\"";
    list.replace(list.find(servedSize), servedSize.size(), "size=\"" + c.listedSize + "\"");
    serveList(list, files);
    const fs::path product = installProduct("product-" + c.listedSize);
    registerProduct("P", "P", listAddress(), product.string(), "p.png");

    updatertest::RecordingMessages messages;
    CDoUpdate controller;
    controller.SetMessages(&messages);
    ASSERT_TRUE(controller.LoadSoftwareList()) << c.listedSize;
    int completions = 0;
    ASSERT_TRUE(runToCompletion(controller, completions));
    EXPECT_FALSE(controller.AllSucceeded());
    EXPECT_FALSE(fs::exists(product / "data/file.bin"));
    std::string expected = c.expected;
    expected.replace(expected.find("%A"), 2,
                     "http://127.0.0.1:" + std::to_string(m_server->port()) + "/files/data/file.bin");
    ASSERT_EQ(messages.shown().size(), 1u) << c.listedSize;
    EXPECT_EQ(messages.shown()[0].text, expected);
  }

  // A file that cannot be put in place says why in the system's words.
  const fs::path product = installProduct("product");
  writeInstalled(product, "data", "a file where the folder belongs");
  serveList(listText(m_server->port()));
  registerProduct("P", "P", listAddress(), product.string(), "p.png");
  updatertest::RecordingMessages messages;
  CDoUpdate controller;
  controller.SetMessages(&messages);
  ASSERT_TRUE(controller.LoadSoftwareList());
  int completions = 0;
  ASSERT_TRUE(runToCompletion(controller, completions));
  ASSERT_EQ(messages.shown().size(), 1u);
  EXPECT_EQ(messages.shown()[0].text, "data/new.txt could not be put in place in " + product.string() +
                                          ": the folder " + (product / "data").string() + " could not be made (" +
                                          std::make_error_code(std::errc::not_a_directory).message() + ").");
  EXPECT_EQ(qvtest::readFile(product / "bin/tool"), m_newTool);
  EXPECT_EQ(qvtest::readFile(product / "data"), "a file where the folder belongs");
}

TEST_F(UpdateRunTest, AProductLeftOutForAMissingRegistryValueIsNamedOnStandardError) {
  registerProduct("Complete", "Complete", listAddress(), installProduct("complete").string(), "c.png");
  registerProduct("No Icon", "No Icon", listAddress(), installProduct("noicon").string(), "");
  registerProduct("Half", "", "", installProduct("half").string(), "h.png");
  CDoUpdate controller;
  controller.SetMessages(&m_messages);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(controller.LoadSoftwareList());
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("the product \"No Icon\" is left out, its registry entry has no IconFile"), std::string::npos)
      << errors;
  EXPECT_NE(errors.find("the product \"Half\" is left out, its registry entry has no Name, UpdateURL"),
            std::string::npos)
      << errors;
  EXPECT_EQ(errors.find("Complete"), std::string::npos) << errors;
  ASSERT_EQ(controller.GetItems().size(), 1u);
}

}  // namespace
