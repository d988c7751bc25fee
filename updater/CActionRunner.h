#pragma once
// Carries out the actions of one file entry in the product's installation folder (the
// base folder): command lines and scripts run through an interpreter started with an
// argument vector in the base folder, messages go to the user through the message sink.
//
// Command lines (after their placeholders are expanded) and batch scripts run with
// /bin/sh, Ruby scripts with <base>/lib/ruby/bin/ruby when there is one, else with
// `ruby` from PATH. The text goes into a script file made in one step in the updater's
// private script folder (ScriptFolder.h), never in the installation, and removed once the
// interpreter has ended (for actions that do not wait, by a thread that waits for the
// end, or by a later updater when this one ended first or no such thread could be had:
// the script is never removed while its interpreter may still read it). VBScript, JScript
// and (un)registration have no counterpart here and fail. A failed action says why in LastError(); nothing is shown.
// One runner serves the actions of one entry on one thread.

#include "platform/WorkerThreads.h"
#include "updater/UpdateFileEntry.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace updater {
class UserMessages;
}

class CActionRunner {
 public:
  // The threads that wait for interpreters come from `start`; tests pass one that refuses.
  explicit CActionRunner(const std::filesystem::path& baseDir, updater::UserMessages* messages = nullptr,
                         platform::ThreadStarter start = platform::startThread);

  // Runs the action. True when its process started (and, for actions that wait, has
  // ended; the exit code is not looked at) and for a message once it was closed.
  bool operator()(const UpdateAction& action);
  const std::string& LastError() const { return m_lastError; }

  // Expands "{%name%}" tokens in one pass from left to right: item tokens, folder tokens,
  // then environment variables (a name with no value disappears). False, with
  // LastError() naming it, for a folder token that has no counterpart here.
  bool ExpandPlaceholders(std::string& text, const UpdateAction& action);
  // 1 to 4 for "{%ItemDir%}", "{%ItemFileName%}", "{%ItemExt%}", "{%ItemPath%}".
  static std::optional<int> LookupItemPlaceholder(std::string_view token);

 private:
  struct Script {
    const char* prefix;
    const char* extension;
  };

  bool ExecuteAction(const UpdateAction& action);
  bool RunCommandLine(const UpdateAction& action);
  bool RunScript(const UpdateAction& action, const std::string& text, const Script& script,
                 const std::filesystem::path& interpreter);
  bool ShowMessage(const UpdateAction& action);
  bool Refuse(const std::string& reason);
  std::string ItemValue(int item, const UpdateAction& action) const;
  std::filesystem::path RubyInterpreter() const;

  std::filesystem::path m_baseDir;
  updater::UserMessages* m_messages;
  platform::ThreadStarter m_start;
  std::string m_lastError;
};
