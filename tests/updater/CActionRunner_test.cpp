// Actions run by real interpreters (or recording stand-ins) in a real base folder.

#include "updater/CActionRunner.h"

#include "tests/support/EndedProcess.h"
#include "tests/support/RecordingScript.h"
#include "tests/support/RefusingThreads.h"
#include "tests/support/TestEnvironment.h"
#include "tests/updater/RecordingMessages.h"
#include "updater/FolderPlaceholders.h"
#include "updater/ScriptFolder.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The default item path gives "tool" and "exe" for the name and extension tokens. No such file is
// created: the tests use the path as text.
UpdateAction makeAction(int type, const std::string& content, bool wait = true,
                        const std::string& itemPath = "sub/tool.exe") {
  UpdateAction action;
  action.type = type;
  action.content = content;
  action.wait = wait;
  action.itemPath = itemPath;
  return action;
}

// Waits (briefly) until the condition holds.
template <typename Condition>
bool eventually(Condition condition) {
  // At most 500 sleeps of 10 ms, so about five seconds. The condition is asked again after the
  // loop, so it must bear being called once more after it has held.
  for (int i = 0; i < 500 && !condition(); ++i) std::this_thread::sleep_for(10ms);
  return condition();
}

// Files in the folder that the runner may have left (script files).
std::vector<std::string> scriptFilesIn(const fs::path& folder) {
  std::vector<std::string> found;
  // The runner may not have made the folder yet, and directory_iterator throws on a missing one.
  if (!fs::exists(folder)) return found;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string extension = entry.path().extension().string();
    if (extension == ".bat" || extension == ".rb") found.push_back(entry.path().filename().string());
  }
  return found;
}

// Each case gets a base folder "app" and a TMPDIR "tmp" side by side in its fresh folder, so a
// script kept in the private folder can be told apart from one left in the installation.
class ActionRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_base = qvtest::freshFolder() / "app";
    fs::create_directories(m_base);
    // The private script folder goes below a temporary folder of this case's own.
    const char* old = std::getenv("TMPDIR");
    // Copied before setenv, which may invalidate the pointer from getenv. The optional keeps
    // "unset" apart from "empty", so that TearDown restores the right one.
    m_oldTemporary = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
    m_temporary = m_base.parent_path() / "tmp";
    fs::create_directories(m_temporary);
    ::setenv("TMPDIR", m_temporary.c_str(), 1);
  }
  void TearDown() override {
    if (m_oldTemporary)
      ::setenv("TMPDIR", m_oldTemporary->c_str(), 1);
    else
      ::unsetenv("TMPDIR");
  }
  // The layout the runner is expected to use: user 1000 and process 4321 give
  // updater-scripts-1000/4321 below TMPDIR. The process number is what later tells a stale folder
  // from one in use.
  fs::path userScriptFolder() const { return m_temporary / ("updater-scripts-" + std::to_string(::getuid())); }
  fs::path ownScriptFolder() const { return userScriptFolder() / std::to_string(::getpid()); }
  std::string expand(const std::string& text, const std::string& itemPath = "sub/tool.exe") {
    std::string expanded = text;
    CActionRunner runner(m_base);
    // A failed expansion is reported with the runner's error, but the text is still returned so
    // that the caller's loop goes on to its other cases.
    EXPECT_TRUE(runner.ExpandPlaceholders(expanded, makeAction(updater::kActionCommandLine, text, true, itemPath)))
        << runner.LastError();
    return expanded;
  }
  fs::path m_base;
  fs::path m_temporary;
  std::optional<std::string> m_oldTemporary;
};

// QV_ACTION_VALUE holds a token itself, which shows whether inserted text is scanned again.
// QV_Mixed_Case is asked for in lower case, so environment names have to match whatever their
// case.
TEST_F(ActionRunnerTest, ItemTokensEnvironmentAndUnknownNamesExpandInOnePass) {
  ::setenv("QV_ACTION_VALUE", "{%ItemPath%}", 1);
  ::setenv("QV_Mixed_Case", "mixed", 1);
  struct Case {
    const char* text;
    std::string expected;
  };
  // {%ItemDir%} stands for the base folder, not for the item's own "sub". An unknown name expands
  // to nothing, while a token that is never closed stays as written.
  const Case cases[] = {
      {"{%ItemPath%}|{%ItemFileName%}|{%ItemExt%}", "sub/tool.exe|tool|exe"},
      {"{%ItemDir%}/x", m_base.string() + "/x"},
      {"a{%NOSUCH%}b", "ab"},
      {"keep {% open", "keep {% open"},
      {"{%ItemExt%} {%ItemPath", "exe {%ItemPath"},
      {"[{%QV_ACTION_VALUE%}]", "[{%ItemPath%}]"},  // inserted text is not searched again
      {"{%qv_mixed_case%}", "mixed"},
      {"{%ItemPath%%}", ""},  // the name is "ItemPath%", an unknown variable
  };
  for (const auto& c : cases) EXPECT_EQ(expand(c.text), c.expected) << c.text;
  // A backslash separates folders too. The name ends at the first dot and the extension starts
  // after the last, so "archive.tar.gz" gives "archive" and "gz" and the middle part drops out.
  EXPECT_EQ(expand("{%ItemFileName%}.{%ItemExt%}", "dir\\archive.tar.gz"), "archive.gz");
  EXPECT_EQ(expand("[{%ItemExt%}]", "README"), "[]");
}

// Covers both set and unset XDG variables: without XDG_CACHE_HOME the cache is .cache in the home
// folder, and without XDG_CONFIG_DIRS the common configuration is /etc/xdg. The relative first
// entry of XDG_DATA_DIRS must be skipped, which leaves /opt/share as the common data folder.
TEST_F(ActionRunnerTest, FolderTokensMapToTheUsersXdgFolders) {
  const fs::path home = qvtest::freshFolder("home");
  const char* config = std::getenv("XDG_CONFIG_HOME");
  ASSERT_NE(config, nullptr);
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
  ::unsetenv("XDG_CACHE_HOME");
  ::setenv("XDG_DATA_DIRS", "relative:/opt/share:/usr/share", 1);
  ::unsetenv("XDG_CONFIG_DIRS");
  // One entry starts from $HOME and one is absolute, as both forms occur. Documents is left out on
  // purpose of the lookup, so {%MYDOCUMENTS%} has to fall back to the folder of that name in the
  // home folder.
  std::ofstream(fs::path(config) / "user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                        "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                                                        "XDG_MUSIC_DIR=\"/srv/music\"\n";
  const std::pair<const char*, std::string> cases[] = {
      {"{%DESKTOP%}", (home / "Schreibtisch").string()},
      {"{%DESKTOPDIRECTORY%}", (home / "Schreibtisch").string()},
      {"{%MYDOCUMENTS%}", (home / "Documents").string()},
      {"{%MYMUSIC%}", "/srv/music"},
      {"{%PROFILE%}", home.string()},
      {"{%APPDATA%}", config},
      {"{%STARTUP%}", std::string(config) + "/autostart"},
      {"{%LOCAL_APPDATA%}", (home / "data").string()},
      {"{%FONTS%}", (home / "data" / "fonts").string()},
      {"{%PROGRAMS%}", (home / "data" / "applications").string()},
      {"{%INTERNET_CACHE%}", (home / ".cache").string()},
      {"{%COMMON_APPDATA%}", "/etc/xdg"},
      {"{%COMMON_STARTUP%}", "/etc/xdg/autostart"},
      {"{%COMMON_PROGRAMS%}", "/opt/share/applications"},
  };
  for (const auto& [token, folder] : cases) EXPECT_EQ(expand(token), folder) << token;
  EXPECT_FALSE(fs::exists(home / "Schreibtisch")) << "no folder is created";

  // Names are case-sensitive: {%appdata%} is an environment variable's name.
  ::setenv("APPDATA", "from-environment", 1);
  EXPECT_EQ(expand("{%appdata%}"), "from-environment");
}

// {%WINDOWS%} is a known token without a folder here. Unlike an unknown name, which becomes empty
// text, it has to stop the action, or the command would run with a piece of its path gone.
TEST_F(ActionRunnerTest, AFolderWithoutCounterpartStopsTheAction) {
  const fs::path out = m_base / "ran.txt";
  CActionRunner runner(m_base);
  EXPECT_FALSE(runner(makeAction(updater::kActionCommandLine, "echo {%WINDOWS%} > ran.txt")));
  EXPECT_NE(runner.LastError().find("{%WINDOWS%}"), std::string::npos);
  // The shell creates the target of a redirection before running echo, so a missing file shows
  // that no shell ran the command.
  EXPECT_FALSE(fs::exists(out));
  EXPECT_TRUE(scriptFilesIn(m_base).empty());
}

TEST_F(ActionRunnerTest, CommandLinesAndBatchScriptsRunWithTheShellInTheBaseFolder) {
  CActionRunner runner(m_base);
  // makeAction waits by default, so the output is complete when the runner returns and can be read
  // without polling.
  ASSERT_TRUE(runner(makeAction(updater::kActionCommandLine, "pwd > where.txt; echo {%ItemFileName%} >> where.txt")))
      << runner.LastError();
  EXPECT_EQ(qvtest::readFile(m_base / "where.txt"), m_base.string() + "\ntool\n");
  // Scripts are not expanded; their text runs as written, line breaks included.
  ASSERT_TRUE(runner(makeAction(updater::kActionBatch, "echo '{%ItemPath%}' > batch.txt\necho two >> batch.txt\n")));
  EXPECT_EQ(qvtest::readFile(m_base / "batch.txt"), "{%ItemPath%}\ntwo\n");
  EXPECT_TRUE(scriptFilesIn(m_base).empty()) << "script files are removed once the shell has ended";
}

TEST_F(ActionRunnerTest, AnActionThatDoesNotWaitKeepsItsScriptUntilTheEnd) {
  CActionRunner runner(m_base);
  // The sleep holds the script open for the checks that follow; they have to finish within those
  // 0.3 seconds.
  ASSERT_TRUE(runner(makeAction(updater::kActionBatch, "sleep 0.3\necho late > late.txt\n", false)));
  EXPECT_FALSE(fs::exists(m_base / "late.txt")) << "the runner returned before the script ended";
  // The script waits in the private folder, never in the installation.
  EXPECT_TRUE(scriptFilesIn(m_base).empty());
  EXPECT_EQ(scriptFilesIn(ownScriptFolder()).size(), 1u);
  // The mask drops the set-id and sticky bits, so the comparison asks for exactly 0700.
  EXPECT_EQ(fs::status(userScriptFolder()).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_TRUE(eventually([&] { return fs::exists(m_base / "late.txt"); }));
  // The script file goes some time after the shell has ended, so its absence is polled for even
  // though late.txt already exists.
  EXPECT_TRUE(eventually([&] { return scriptFilesIn(ownScriptFolder()).empty(); }));
}

// With no thread to be had, an action still runs whole: one that waits is waited for on
// the caller's thread, and the script of one that does not stays for a later updater to
// remove rather than being taken away before its interpreter has read it. The script
// writes its mark under another name and moves it, so the mark is whole once it exists.
TEST_F(ActionRunnerTest, WithoutThreadsActionsRunWholeAndNoScriptGoesWhileItMayBeRead) {
  // std::bad_alloc is not a std::system_error, so a runner that catches just the latter would pass
  // the second case and fail the third.
  const struct {
    bool wait;
    std::size_t scriptsLeft;
    qvtest::Refusal refusal;
  } cases[] = {{true, 0u, qvtest::Refusal::kNoThread},
               {false, 1u, qvtest::Refusal::kNoThread},
               {false, 1u, qvtest::Refusal::kNoMemory}};
  for (const auto& c : cases) {
    // A round that does not wait leaves its script behind, which would otherwise be counted in the
    // next round.
    fs::remove_all(ownScriptFolder());
    fs::remove(m_base / "ran.txt");
    // With 0 granted, the starter's counter is already at 0 on the first request, so even that one
    // is refused.
    CActionRunner runner(m_base, nullptr, qvtest::refusingThreads(0, c.refusal));
    bool ran = false;
    EXPECT_NO_THROW(ran = runner(makeAction(updater::kActionBatch, "sleep 0.2\necho ran > ran.part && mv ran.part ran.txt\n", c.wait)))
        << c.wait;
    ASSERT_TRUE(ran) << c.wait << " " << runner.LastError();
    EXPECT_EQ(scriptFilesIn(ownScriptFolder()).size(), c.scriptsLeft) << c.wait;
    EXPECT_TRUE(eventually([&] { return fs::exists(m_base / "ran.txt"); })) << c.wait;
    EXPECT_EQ(qvtest::readFile(m_base / "ran.txt"), "ran\n") << c.wait;
    // Counted again after the script has finished: the kept script has to stay, not merely outlast
    // the runner's return.
    EXPECT_EQ(scriptFilesIn(ownScriptFolder()).size(), c.scriptsLeft) << c.wait;
  }
}

TEST_F(ActionRunnerTest, RubyRunsTheBundledInterpreterElseTheOneOnPath) {
  const std::string keepScript = "cat \"$1\" > \"$(dirname \"$0\")/script.txt\"\n";
  fs::create_directories(m_base / "lib" / "ruby" / "bin");
  qvtest::writeRecordingScript(m_base / "lib" / "ruby" / "bin", 0, keepScript, "ruby");
  CActionRunner runner(m_base);
  ASSERT_TRUE(runner(makeAction(updater::kActionRuby, "puts 'bundled'")));
  auto recorded = qvtest::recordedLines(m_base / "lib" / "ruby" / "bin");
  // The working folder and one argument: the interpreter gets the script's path and nothing else.
  ASSERT_EQ(recorded.size(), 2u);
  EXPECT_EQ(recorded[0], m_base.string());
  EXPECT_EQ(fs::path(recorded[1]).parent_path(), ownScriptFolder());
  EXPECT_EQ(fs::path(recorded[1]).extension(), ".rb");
  EXPECT_EQ(qvtest::readFile(m_base / "lib" / "ruby" / "bin" / "script.txt"), "puts 'bundled'");
  EXPECT_FALSE(fs::exists(recorded[1]));

  // Without a bundled interpreter: `ruby` on PATH; with none there, the action fails.
  fs::remove_all(m_base / "lib");
  const fs::path path = qvtest::freshFolder("path");
  qvtest::writeRecordingScript(path, 0, {}, "ruby");
  ::setenv("PATH", path.c_str(), 1);
  ASSERT_TRUE(runner(makeAction(updater::kActionRuby, "puts 'path'")));
  EXPECT_EQ(qvtest::recordedLines(path).size(), 2u);
  ::setenv("PATH", qvtest::freshFolder("empty-path").c_str(), 1);
  // The same runner found ruby a moment ago, so the lookup has to follow the current PATH rather
  // than a remembered result.
  EXPECT_FALSE(runner(makeAction(updater::kActionRuby, "puts 'none'")));
  EXPECT_NE(runner.LastError().find("ruby"), std::string::npos);
  EXPECT_EQ(scriptFilesIn(m_base), std::vector<std::string>{});
}

TEST_F(ActionRunnerTest, ActionsWithoutCounterpartFailClearlyAndStartNothing) {
  CActionRunner runner(m_base);
  // 0 and 9 stand for numbers that are no known action type; they must fail with a message just
  // like the known types that cannot run here.
  for (int type : std::vector<int>{updater::kActionVbs, updater::kActionJs, updater::kActionRegister,
                                   updater::kActionUnregister, 0, 9}) {
    EXPECT_FALSE(runner(makeAction(type, "WScript.Echo 1"))) << type;
    EXPECT_FALSE(runner.LastError().empty()) << type;
  }
  // LastError belongs to the latest call, here type 9, and has to name that number.
  EXPECT_NE(runner.LastError().find("9"), std::string::npos);
  EXPECT_TRUE(fs::is_empty(m_base));
  // A base folder that does not exist: no script file can be made.
  CActionRunner missing(m_base / "missing");
  EXPECT_FALSE(missing(makeAction(updater::kActionBatch, "true")));
  // The runner must not create the base folder to make the action work.
  EXPECT_FALSE(fs::exists(m_base / "missing"));
}

TEST_F(ActionRunnerTest, MessagesAreShownAsPlainTextAndWaitForTheUser) {
  updatertest::RecordingMessages messages;
  CActionRunner runner(m_base, &messages);
  EXPECT_TRUE(runner(makeAction(updater::kActionMessage, "<b>Restart</b> {%ItemPath%}")));
  const auto shown = messages.shown();
  ASSERT_EQ(shown.size(), 1u);
  // Message text is passed on as written: the token is not expanded, and the plain text flag keeps
  // <b> from being taken as markup.
  EXPECT_EQ(shown[0].text, "<b>Restart</b> {%ItemPath%}");
  EXPECT_TRUE(shown[0].plainText);
  // Without a receiver for messages the action counts as done, so an unattended update is not
  // stopped by it.
  EXPECT_TRUE(CActionRunner(m_base)(makeAction(updater::kActionMessage, "nobody to tell")));
}

}  // namespace

TEST_F(ActionRunnerTest, ScriptsLeftByEndedUpdatersAreRemovedAndNothingElse) {
  const fs::path ended = userScriptFolder() / std::to_string(qvtest::endedProcessId());
  // The parent process is alive during the test, so its folder is in use. "notes" is no process
  // number and so has to be left alone.
  const fs::path living = userScriptFolder() / std::to_string(::getppid());
  const fs::path other = userScriptFolder() / "notes";
  for (const fs::path& folder : {ended, living, other}) {
    fs::create_directories(folder);
    std::ofstream(folder / "bat123456.bat") << "sleep 100\n";
  }
  // create_directories follows the umask and may let others in, and the runner refuses such a
  // folder, as the next test shows.
  fs::permissions(userScriptFolder(), fs::perms::owner_all);
  CActionRunner runner(m_base);
  ASSERT_TRUE(runner(makeAction(updater::kActionBatch, "echo ran > ran.txt\n")));
  // This needs the run above, which made the process's own folder; a stream does not create
  // missing folders.
  std::ofstream(ownScriptFolder() / "bat654321.bat") << "kept while this process runs\n";

  updater::removeStaleScripts();
  EXPECT_FALSE(fs::exists(ended));
  EXPECT_TRUE(fs::exists(living / "bat123456.bat"));
  EXPECT_TRUE(fs::exists(other / "bat123456.bat"));
  EXPECT_TRUE(fs::exists(ownScriptFolder() / "bat654321.bat"));
}

TEST_F(ActionRunnerTest, AScriptFolderOthersCouldEnterIsNeitherUsedNorCleaned) {
  // A folder of that name made by someone else first (here: open to everybody, or a link
  // to a folder elsewhere) must not receive scripts that then run.
  const fs::path elsewhere = m_base.parent_path() / "elsewhere";
  // In the link round this folder can be reached through the user's script folder and bears an
  // ended process's number, so a cleanup that followed the link would delete it.
  const fs::path staleThere = elsewhere / std::to_string(qvtest::endedProcessId());
  fs::create_directories(staleThere);
  for (bool asLink : {false, true}) {
    // On a link, remove_all takes away the link itself and leaves its target.
    fs::remove_all(userScriptFolder());
    if (asLink) {
      // The target gets the right permissions, so that being a link is the one reason left to
      // refuse it.
      fs::permissions(elsewhere, fs::perms::owner_all);
      fs::create_directory_symlink(elsewhere, userScriptFolder());
    } else {
      fs::create_directories(userScriptFolder());
      // Set separately, because the umask would narrow the permissions of a newly made folder.
      fs::permissions(userScriptFolder(), fs::perms::all);
    }
    CActionRunner runner(m_base);
    EXPECT_FALSE(runner(makeAction(updater::kActionBatch, "echo ran > ran.txt\n"))) << asLink;
    EXPECT_NE(runner.LastError().find("private folder"), std::string::npos) << runner.LastError();
    EXPECT_FALSE(fs::exists(m_base / "ran.txt"));
    updater::removeStaleScripts();
    EXPECT_TRUE(fs::exists(staleThere)) << asLink;
  }
}
