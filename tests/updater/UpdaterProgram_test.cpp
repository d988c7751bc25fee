// The built updater started from a copy of its program folder: the command line's
// one-shot modes, the single instance and the messages a second updater sends.

#include "platform/FileLock.h"
#include "platform/InstanceChannel.h"
#include "platform/Registry.h"
#include "platform/VersionInfo.h"
#include "tests/support/EndedProcess.h"
#include "tests/support/RecordingScript.h"
#include "tests/support/SigningKeys.h"
#include "tests/updater/UpdateServerFixture.h"
#include "tests/updater/UpdaterTesting.h"
#include "updater/CommandLine.h"
#include "updater/ExitStatus.h"

#include <QElapsedTimer>

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using updatertest::ProgramCopy;
using updatertest::RunResult;

class UpdaterProgramTest : public updatertest::UpdaterFixture {};

TEST_F(UpdaterProgramTest, TheProgramCarriesTheProductVersion) {
  EXPECT_EQ(platform::updater::GetFileVersionString(m_copy.folder() / "updater"), QV_PROJECT_VERSION);
}

TEST_F(UpdaterProgramTest, HelpPrintsTheOptionsInColumnsOnStandardOutput) {
  const RunResult help = m_copy.run({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  // The whole usage, in lines that each end, so that a shell's prompt starts on its own line.
  ASSERT_EQ(help.output.rfind(updater::visibleOptionsText(), 0), 0u) << help.output;
  EXPECT_EQ(help.output.back(), '\n');
  EXPECT_NE(help.output.find("-h [ --help ]"), std::string::npos) << help.output;
  EXPECT_EQ(help.output.find("checkonly"), std::string::npos);
  // Without a display there is no box, so the text is not repeated on standard error.
  EXPECT_EQ(help.errors, "");
  // Every description starts in the same column.
  std::set<std::size_t> columns;
  std::istringstream lines(help.output);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("  -", 0) == 0) columns.insert(line.find_first_not_of(' ', line.find("  ", 2)));
  }
  EXPECT_EQ(columns.size(), 1u) << help.output;
}

TEST_F(UpdaterProgramTest, RefusedCommandLinesEndAtOnceWithTheOptions) {
  const std::pair<std::string, std::string> cases[] = {
      {"--bogus", "unrecognised option '--bogus'"},
      {"--che", "option '--che' is ambiguous"},
      {"-he-%original_token%he", "unrecognised option '-he-%original_token%he'"},
  };
  for (const auto& [word, message] : cases) {
    const RunResult refused = m_copy.run({word});
    EXPECT_EQ(refused.exitCode, 2) << word;
    EXPECT_EQ(refused.errors.rfind(message, 0), 0u) << refused.errors;
    EXPECT_NE(refused.errors.find("\r\nAvailable arguments:\n  -h [ --help ]"), std::string::npos) << refused.errors;
  }
}

TEST_F(UpdaterProgramTest, TheUpdateDialogWithNothingToUpdateEndsByItself) {
  // The shipped configuration checks once (interval 0); no product is registered here.
  for (const std::vector<std::string>& words : {std::vector<std::string>{}, {"--prompt"}, {"--multi"}, {"--check"}}) {
    const RunResult result = m_copy.run(words);
    EXPECT_EQ(result.exitCode, 0) << (words.empty() ? "" : words[0]);
    EXPECT_EQ(result.errors.find("not available"), std::string::npos) << result.errors;
  }
}

// A later updater of the same user never ends in silence: it says what it asked of the
// running one, or why it asked nothing, and its status tells which. The running updater
// here is this test: first listening, as the update dialog does, then not, as the
// rollback window does.
TEST_F(UpdaterProgramTest, ALaterUpdaterSaysWhatItAskedOfTheRunningOne) {
  struct Case {
    std::vector<std::string> words;
    int status;
    std::string said;
  };
  const auto expectEndings = [this](const std::vector<Case>& cases, bool pump) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.words.empty() ? "plain start" : c.words[0]);
      const RunResult result = pump ? m_copy.runPumping(c.words) : m_copy.run(c.words);
      EXPECT_EQ(result.exitCode, c.status);
      EXPECT_NE(result.errors.find(c.said), std::string::npos) << result.errors;
    }
  };
  updatertest::EventLoopApplication application;
  {
    std::vector<std::string> received;
    platform::InstanceChannel listening("BrenwickUpdaterUniqueInstance");
    ASSERT_TRUE(listening.listen([&](const std::string& message) {
      received.push_back(message);
      return message == "exit" ? std::string("bye") : std::string();
    }));
    const std::string asked = "Updater: another updater is running; it was asked to check for updates.\n";
    expectEndings({{{}, updater::kExitAskedRunning, asked},
                   {{"--check"}, updater::kExitAskedRunning, asked},
                   {{"--multi"}, updater::kExitAskedRunning, asked},
                   {{"--rollback"}, updater::kExitOtherRunning,
                    "Another updater is running; the rollback can start once it has ended"},
                   {{"-e"}, updater::kExitDone, "Updater: the running updater has ended.\n"}},
                  true);
    EXPECT_EQ(received, (std::vector<std::string>{"check", "check", "check", "exit"}));
  }
  platform::InstanceChannel deaf("BrenwickUpdaterUniqueInstance");
  ASSERT_TRUE(deaf.isFirst());
  const std::string busy = "Another updater is running, and it takes no requests now";
  expectEndings({{{}, updater::kExitOtherRunning, busy},
                 {{"--check"}, updater::kExitOtherRunning, busy},
                 {{"--rollback"}, updater::kExitOtherRunning, "the rollback can start once it has ended"},
                 {{"--exit"}, updater::kExitOtherRunning, "it was not asked to exit"}},
                false);
}

TEST_F(UpdaterProgramTest, ExitWithNoUpdaterRunningSaysSo) {
  const RunResult exit = m_copy.run({"--exit"});
  EXPECT_EQ(exit.exitCode, updater::kExitDone);
  EXPECT_EQ(exit.errors, "Updater: no updater is running; there was nothing to ask to exit.\n");
}

TEST_F(UpdaterProgramTest, StartUpPublishesItsPathOnlyInAnExistingKeyAndClearsItsScratchFolder) {
  // No key: nothing is created.
  EXPECT_EQ(m_copy.run({"--help"}).exitCode, 0);
  EXPECT_FALSE(fs::exists(platform::registryHiveFile(platform::RegistryHive::LocalMachine)));

  ASSERT_TRUE(
      platform::RegistryKey::create(platform::RegistryHive::LocalMachine, "SOFTWARE\\Brenwick Software\\Updater")
          .isOpen());
  // The scratch folder goes, with a link inside it, whose target stays.
  const fs::path outside = m_root / "outside.txt";
  std::ofstream(outside) << "keep";
  fs::create_directories(m_copy.folder() / "qazwsxed" / "deep");
  std::ofstream(m_copy.folder() / "qazwsxed" / "deep" / "old.bin") << "old";
  fs::create_symlink(outside, m_copy.folder() / "qazwsxed" / "link");

  EXPECT_EQ(m_copy.run({"--help"}).exitCode, 0);
  const auto key =
      platform::RegistryKey::open(platform::RegistryHive::LocalMachine, "Software\\Brenwick Software\\Updater");
  EXPECT_EQ(key.readString("InstallPath"), (m_copy.folder() / "updater").string());
  EXPECT_FALSE(fs::exists(m_copy.folder() / "qazwsxed"));
  EXPECT_EQ(qvtest::readFile(outside), "keep");
}

// The scripts an ended updater left (an action it did not wait for) go at the next start,
// whatever that start does; a running updater's folder stays.
TEST_F(UpdaterProgramTest, EveryStartRemovesTheScriptFoldersOfEndedUpdaters) {
  const fs::path temporary = m_root / "tmp";
  const fs::path scripts = temporary / ("updater-scripts-" + std::to_string(::getuid()));
  const fs::path running = scripts / std::to_string(::getpid());
  fs::create_directories(running);
  fs::permissions(scripts, fs::perms::owner_all);
  for (const std::vector<std::string>& words : {std::vector<std::string>{"--checkonly"}, {}, {"--help"}}) {
    const fs::path ended = scripts / std::to_string(qvtest::endedProcessId());
    fs::create_directories(ended);
    std::ofstream(ended / "bat123456.bat") << "sleep 100\n";
    EXPECT_NE(m_copy.run(words, {{"TMPDIR", temporary.string()}}).exitCode, -1);
    EXPECT_FALSE(fs::exists(ended)) << (words.empty() ? "" : words[0]);
    EXPECT_TRUE(fs::exists(running));
  }
}

class UpdaterByHandTest : public updatertest::UpdateServerFixture {};

// Every ending says why on standard error, on a terminal as much as into a pipe (a cron
// job, a log), and its status tells the endings apart.
TEST_F(UpdaterByHandTest, EveryEndingAfterACheckSaysWhyAndHasAStatusOfItsOwn) {
  const auto key = qvtest::makeSigningKey(m_root);
  const std::string unreachable =
      "http://127.0.0.1:" + std::to_string(rfctest::freeLoopbackPort()) + "/list/filelist.xml";
  const fs::path current = installProduct("current");
  writeInstalled(current, "bin/tool", m_newTool);
  writeInstalled(current, "data/new.txt", m_newText);
  const fs::path old = installProduct("old");
  writeInstalled(old, "bin/tool", m_oldTool);
  const struct {
    const char* name;
    std::function<void()> registerIt;
    int status;
    std::vector<std::string> said;
  } cases[] = {
      {"nothing registered",
       [] {},
       updater::kExitDone,
       {"Updater: nothing to update, no complete product is registered."}},
      {"server down",
       [&] { registerProduct("P", "Prod", unreachable, installProduct("p").string(), "p.png"); },
       updater::kExitServerUnreachable,
       {"Updater: Prod: the update server could not be reached (" + unreachable + "): Connection refused",
        "Updater: no update, an update server could not be reached."}},
      {"up to date",
       [&] { registerProduct("P", "Prod", listAddress(), current.string(), "p.png"); },
       updater::kExitDone,
       {"Updater: Prod: up to date.", "Updater: nothing to update."}},
      // The list offers an update, but its signature is missing: nothing of it is used.
      {"list refused",
       [&] { registerProduct("P", "Prod", listAddress(), old.string(), "p.png", key.publicBase64); },
       updater::kExitListRefused,
       {"Updater: Prod: its file list was refused, nothing of it is used (" + listAddress() +
            "): Its signature could not be downloaded",
        "Updater: no update, a file list was refused."}},
  };
  for (const auto& c : cases) {
    c.registerIt();
    for (const bool terminal : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (terminal ? " on a terminal" : " into a pipe"));
      const RunResult run = terminal ? m_copy.runOnTerminal({}) : m_copy.run({});
      EXPECT_EQ(run.exitCode, c.status);
      for (const std::string& line : c.said) EXPECT_NE(run.errors.find(line), std::string::npos) << run.errors;
    }
  }
  EXPECT_EQ(qvtest::readFile(old / "bin/tool"), m_oldTool);
}

// One run at a time updates or rolls back an installation, whichever login or user started
// it; the run that holds it clears what a killed run left in the products' download
// folders, and only that run: another run's download may be under way there.
TEST_F(UpdaterByHandTest, OneRunAtATimeHoldsTheInstallationAndClearsWhatAKilledRunLeft) {
  const fs::path product = installProduct("product");
  writeInstalled(product, "bin/tool", m_newTool);
  writeInstalled(product, "data/new.txt", m_newText);
  registerProduct("P", "Prod", listAddress(), product.string(), "p.png");
  const fs::path partial = product / "UpdateDownload" / "bin" / "tool";
  writeInstalled(product, "UpdateDownload/bin/tool", m_newTool.substr(0, 1000));
  {
    platform::FileLock otherLogin(m_copy.folder() / "UpdateRun.lock");
    std::error_code ec;
    ASSERT_EQ(otherLogin.tryLock(ec), platform::FileLock::State::Held) << ec.message();
    for (const std::vector<std::string>& words : {std::vector<std::string>{}, {"--rollback"}}) {
      SCOPED_TRACE(words.empty() ? "plain start" : words[0]);
      const RunResult second = m_copy.run(words);
      EXPECT_EQ(second.exitCode, updater::kExitOtherRunning);
      EXPECT_NE(second.errors.find("Another update of this installation (" + m_copy.folder().string() +
                                   ") is running, in another session or by another user; nothing was done."),
                std::string::npos)
          << second.errors;
      EXPECT_TRUE(fs::exists(partial));
    }
  }
  const RunResult run = m_copy.run({});
  EXPECT_EQ(run.exitCode, updater::kExitDone) << run.errors;
  EXPECT_NE(run.errors.find("Updater: Prod: up to date."), std::string::npos) << run.errors;
  EXPECT_EQ(filesIn(product / "UpdateDownload"), std::vector<fs::path>{});
}

// Over SSH there is no display. A start that would need a window (updates to offer, the
// check-only question, the rollback) says so on standard error and ends with a status of
// its own, instead of waiting for an answer nobody can give; nothing is opened or updated.
TEST_F(UpdaterByHandTest, WithoutADisplayAModeThatNeedsAWindowSaysSoAndEnds) {
  const fs::path product = installProduct("product");
  writeInstalled(product, "bin/tool", m_oldTool);
  registerProduct("P", "Prod", listAddress(), product.string(), "p.png");
  std::ofstream(m_copy.folder() / "UpdateConfig.xml", std::ios::trunc)
      << "<updateconfig><update interval=\"0\" filelisturl=\"" << listAddress() << "\" installpath=\""
      << product.string() << "\" software=\"Prod\" website=\"http://www.example.test/prod\"/></updateconfig>";
  const fs::path opener = m_root / "opener";
  fs::create_directories(opener);
  qvtest::writeRecordingScript(opener, 0, {}, "xdg-open");
  const std::map<std::string, std::string> path = {{"PATH", opener.string() + ":" + std::getenv("PATH")}};

  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{}, "Updater: updates are available for Prod, but there is no display to show them on."},
      {{"--check"}, "Updater: updates are available for Prod, but there is no display to show them on."},
      {{"--checkonly"}, "New version of Prod is detected, do you want to update now?\nUpdater: there is no display"},
      {{"--rollback"}, "Updater: the rollback needs a window, and there is no display to show it on."},
  };
  for (const auto& [words, said] : cases) {
    SCOPED_TRACE(words.empty() ? "plain start" : words[0]);
    const RunResult result = m_copy.runWithoutDisplay(words, path);
    EXPECT_EQ(result.exitCode, updater::kExitNeedsDisplay);
    EXPECT_NE(result.errors.find(said), std::string::npos) << result.errors;
    EXPECT_FALSE(fs::exists(opener / "record.txt"));
  }
  EXPECT_EQ(qvtest::readFile(product / "bin" / "tool"), m_oldTool);
}

}  // namespace
