/*
 * Turns one update action into a running process, a message or a refusal. The call operator clears
 * the last error and dispatches on the action type. Command lines have their placeholders expanded
 * and then join batch and Ruby actions in RunScript, which writes the text to a temporary file and
 * starts an interpreter on it. Failures pass through Refuse, which stores the reason for
 * LastError(). The script file's owner decides when it is removed: RunScript itself when the
 * action waits, otherwise a detached thread.
 */
#include "updater/CActionRunner.h"

#include "platform/FileDescriptor.h"
#include "platform/ProcessLauncher.h"
#include "platform/TemporaryFile.h"
#include "updater/FolderPlaceholders.h"
#include "updater/ScriptFolder.h"
#include "updater/UserMessages.h"

#include <memory>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <utility>

namespace fs = std::filesystem;

namespace {

constexpr const char* kShell = "/bin/sh";
constexpr const char* kRubyOnPath = "ruby";

// LookupItemPlaceholder hands these numbers to its callers and ItemValue switches on them, so both
// must agree on them.
enum ItemPlaceholder { kItemDir = 1, kItemFileName = 2, kItemExt = 3, kItemPath = 4 };

// Accepts both separators, so "bin\app.exe" and "bin/app.exe" both give "app.exe"; a path ending
// in a separator gives an empty name. The result is a view into the argument and must not outlive
// it.
std::string_view fileNameOf(std::string_view itemPath) {
  const std::size_t slash = itemPath.find_last_of("/\\");
  return slash == std::string_view::npos ? itemPath : itemPath.substr(slash + 1);
}

// Keeps the script file until the process has ended, then removes it. When the updater
// ends first, or no thread can be had to wait, the file stays for a later updater to
// remove (removeStaleScripts): the interpreter may not have opened it yet.
void removeAfterExit(platform::TemporaryFile script, std::shared_future<int> exitStatus,
                     const platform::ThreadStarter& start) {
  // Ownership is shared so that this function still reaches the file when the thread could not be
  // started. With a thread, the file goes when the last reference does, after the wait.
  auto kept = std::make_shared<platform::TemporaryFile>(std::move(script));
  if (!platform::startDetached(start, [kept, exitStatus] { exitStatus.wait(); })) kept->release();
}

}  // namespace

CActionRunner::CActionRunner(const fs::path& baseDir, updater::UserMessages* messages, platform::ThreadStarter start)
    : m_baseDir(baseDir), m_messages(messages), m_start(std::move(start)) {}

// Clearing first keeps the reason of an earlier action from being read as this one's.
// ExpandPlaceholders called directly does not clear it.
bool CActionRunner::operator()(const UpdateAction& action) {
  m_lastError.clear();
  return ExecuteAction(action);
}

bool CActionRunner::ExecuteAction(const UpdateAction& action) {
  static const Script kBatch{"bat", ".bat"};
  static const Script kRuby{"rbx", ".rb"};
  // Only command lines have placeholders expanded; message, batch and Ruby content is passed on as
  // it stands.
  switch (action.type) {
    case updater::kActionCommandLine:
      return RunCommandLine(action);
    case updater::kActionMessage:
      return ShowMessage(action);
    case updater::kActionBatch:
      return RunScript(action, action.content, kBatch, kShell);
    case updater::kActionRuby:
      return RunScript(action, action.content, kRuby, RubyInterpreter());
    case updater::kActionVbs:
    case updater::kActionJs:
      return Refuse("VBScript and JScript actions are not supported on this system.");
    case updater::kActionRegister:
    case updater::kActionUnregister:
      return Refuse("Registering and unregistering components is not supported on this system.");
    default:
      return Refuse("Unknown action type " + std::to_string(action.type) + ".");
  }
}

// The result is false in every case, so a caller can record the reason and fail in one return
// statement.
bool CActionRunner::Refuse(const std::string& reason) {
  m_lastError = reason;
  return false;
}

bool CActionRunner::ShowMessage(const UpdateAction& action) {
  updater::tell(m_messages, {action.content, updater::MessageButtons::Ok, updater::MessageIcon::None, true});
  return true;
}

bool CActionRunner::RunCommandLine(const UpdateAction& action) {
  // Expansion works on a copy because it edits in place and the action is const. On failure the
  // reason is already set by ExpandPlaceholders.
  std::string commandLine = action.content;
  if (!ExpandPlaceholders(commandLine, action)) return false;
  // A command line is run as a one-line shell script, the form batch scripts take.
  return RunScript(action, commandLine, Script{"bat", ".bat"}, kShell);
}

fs::path CActionRunner::RubyInterpreter() const {
  // The error code overload makes an unreadable or missing bundled interpreter count as absent
  // instead of throwing, and the bare name is then used.
  const fs::path bundled = m_baseDir / "lib" / "ruby" / "bin" / "ruby";
  std::error_code ec;
  return fs::is_regular_file(bundled, ec) ? bundled : fs::path(kRubyOnPath);
}

bool CActionRunner::RunScript(const UpdateAction& action, const std::string& text, const Script& script,
                              const fs::path& interpreter) {
  std::error_code ec;
  const fs::path folder = updater::scriptFolder(ec);
  if (folder.empty()) return Refuse("Cannot make the private folder for scripts: " + ec.message());
  platform::TemporaryFile file(folder, script.prefix, script.extension);
  if (!file.valid()) return Refuse("Cannot create a script file in " + folder.string() + ": " + file.error().message());
  if (!platform::writeAllBytes(file.descriptor(), text, ec))
    return Refuse("Cannot write the script file " + file.path().string() + ": " + ec.message());
  // The script is closed before the interpreter starts, and the result is checked because closing
  // can still report a failed write.
  if (!file.close())
    return Refuse("Cannot write the script file " + file.path().string() + ": " + file.error().message());

  platform::ProcessRequest request;
  request.program = interpreter;
  request.arguments = {file.path().string()};
  // Relative paths inside the script resolve against the base folder, although the script file
  // itself lies elsewhere.
  request.workingFolder = m_baseDir;
  platform::LaunchedProcess process;
  if (!platform::startProcess(request, process, ec, m_start))
    return Refuse("Cannot start " + interpreter.string() + ": " + ec.message());
  // Waiting blocks the caller until the interpreter ends. Without waiting, `file` must be moved
  // out, or its destructor would remove the script on return while the interpreter may still need
  // it.
  if (action.wait)
    process.exitStatus.wait();  // the file goes with `file`, now that the interpreter is done
  else
    removeAfterExit(std::move(file), process.exitStatus, m_start);
  return true;
}

std::optional<int> CActionRunner::LookupItemPlaceholder(std::string_view token) {
  if (token == "{%ItemDir%}") return kItemDir;
  if (token == "{%ItemFileName%}") return kItemFileName;
  if (token == "{%ItemExt%}") return kItemExt;
  if (token == "{%ItemPath%}") return kItemPath;
  return std::nullopt;
}

// For "bin/app.config.xml" the name is "app", cut at the first dot, and the extension "xml", taken
// after the last one. Without a dot the whole file name is the name and the extension is empty.
// ItemDir is the base folder, whatever the item's path.
std::string CActionRunner::ItemValue(int item, const UpdateAction& action) const {
  const std::string_view fileName = fileNameOf(action.itemPath);
  switch (item) {
    case kItemDir:
      return m_baseDir.string();
    case kItemFileName:
      return std::string(fileName.substr(0, fileName.find('.')));
    case kItemExt: {
      const std::size_t dot = fileName.rfind('.');
      return dot == std::string_view::npos ? std::string() : std::string(fileName.substr(dot + 1));
    }
    default:
      return action.itemPath;
  }
}

// With itemPath "a/b.txt", "cp {%ItemPath%} x" has its token at 3, 12 characters long; the
// 7-character value replaces it and the search resumes at 10. On refusal, tokens further left have
// already been replaced in `text`.
bool CActionRunner::ExpandPlaceholders(std::string& text, const UpdateAction& action) {
  std::size_t position = 0;
  for (;;) {
    const std::size_t start = text.find("{%", position);
    if (start == std::string::npos) return true;
    // Searching two characters on keeps the opening "%" from also serving as the closing one in
    // "{%}". A token therefore has at least 4 characters, which the subtraction in the environment
    // branch relies on.
    const std::size_t end = text.find("%}", start + 2);
    if (end == std::string::npos) return true;  // the rest stays as it is
    const std::string token = text.substr(start, end + 2 - start);
    std::string value;
    if (const auto item = LookupItemPlaceholder(token)) {
      value = ItemValue(*item, action);
    } else if (updater::isFolderPlaceholder(token)) {
      const auto folder = updater::folderPlaceholderValue(token);
      if (!folder) return Refuse("The folder " + token + " has no counterpart on this system.");
      value = *folder;
    } else {
      // Strips the two markers at both ends: "{%HOME%}" has 8 characters, and the 4 from index 2
      // are "HOME".
      value = updater::environmentValue(token.substr(2, token.size() - 4)).value_or("");
    }
    text.replace(start, token.size(), value);
    position = start + value.size();  // inserted text is never searched again
  }
}
