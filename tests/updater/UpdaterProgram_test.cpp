// The built updater started from a copy of its program folder: the command line's
// one-shot modes, the single instance and the messages a second updater sends.

#include "platform/InstanceChannel.h"
#include "platform/Registry.h"
#include "platform/VersionInfo.h"
#include "tests/updater/UpdateServerFixture.h"
#include "tests/updater/UpdaterTesting.h"
#include "updater/CommandLine.h"

#include <QElapsedTimer>

#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>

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

TEST_F(UpdaterProgramTest, ALaterInstanceEndsSilentlyAndExitWithNobodyListeningDoesNothing) {
  platform::InstanceChannel first("BrenwickUpdaterUniqueInstance");
  ASSERT_TRUE(first.isFirst());
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{}, {"--rollback"}, {"--check"}, {"--exit"}, {"--multi"}}) {
    const RunResult result = m_copy.run(words);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.errors, "") << (words.empty() ? "" : words[0]);
  }
}

TEST_F(UpdaterProgramTest, ExitAndCheckReachTheRunningInstance) {
  updatertest::EventLoopApplication application;
  std::vector<std::string> received;
  platform::InstanceChannel first("BrenwickUpdaterUniqueInstance");
  ASSERT_TRUE(first.listen([&](const std::string& message) {
    received.push_back(message);
    return message == "exit" ? std::string("bye") : std::string();
  }));
  const RunResult check = m_copy.runPumping({"--check"});
  EXPECT_EQ(check.exitCode, 0);
  EXPECT_EQ(check.errors, "");
  const RunResult exit = m_copy.runPumping({"-e"});
  EXPECT_EQ(exit.exitCode, 0);
  EXPECT_EQ(received, (std::vector<std::string>{"check", "exit"}));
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

class UpdaterByHandTest : public updatertest::UpdateServerFixture {};

TEST_F(UpdaterByHandTest, OnATerminalItSaysWhetherTheServerWasUnreachableOrNothingNeedsUpdating) {
  const RunResult none = m_copy.runOnTerminal({});
  EXPECT_EQ(none.exitCode, 0);
  EXPECT_NE(none.errors.find("Updater: nothing to update, no complete product is registered."), std::string::npos)
      << none.errors;

  const std::string unreachable =
      "http://127.0.0.1:" + std::to_string(rfctest::freeLoopbackPort()) + "/list/filelist.xml";
  registerProduct("P", "Prod", unreachable, installProduct("p").string(), "p.png");
  const RunResult down = m_copy.runOnTerminal({});
  EXPECT_EQ(down.exitCode, 0);
  EXPECT_NE(down.errors.find("Updater: Prod: the update server could not be reached (" + unreachable +
                             "): Connection refused"),
            std::string::npos)
      << down.errors;
  EXPECT_NE(down.errors.find("Updater: no update, an update server could not be reached."), std::string::npos)
      << down.errors;
  // Started by another program (no terminal), the updater says nothing of it.
  EXPECT_EQ(m_copy.run({}).errors.find("could not be reached"), std::string::npos);

  const fs::path current = installProduct("current");
  writeInstalled(current, "bin/tool", m_newTool);
  writeInstalled(current, "data/new.txt", m_newText);
  registerProduct("P", "Prod", listAddress(), current.string(), "p.png");
  const RunResult upToDate = m_copy.runOnTerminal({});
  EXPECT_EQ(upToDate.exitCode, 0);
  EXPECT_NE(upToDate.errors.find("Updater: Prod: up to date."), std::string::npos) << upToDate.errors;
  EXPECT_NE(upToDate.errors.find("Updater: nothing to update."), std::string::npos) << upToDate.errors;
  EXPECT_EQ(upToDate.errors.find("could not be reached"), std::string::npos) << upToDate.errors;
}

}  // namespace
