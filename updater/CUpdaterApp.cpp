#include "updater/CUpdaterApp.h"

#include "framework/Headless.h"
#include "framework/MessageService.h"
#include "platform/FileLock.h"
#include "platform/FolderRemoval.h"
#include "platform/HeldFolder.h"
#include "platform/LibraryLoader.h"
#include "platform/ProgramPaths.h"
#include "platform/Registry.h"
#include "platform/RegistryProfile.h"
#include "updater/CDoUpdate.h"
#include "updater/CUpdateConfig.h"
#include "updater/ExitStatus.h"
#include "updater/ModuleFolder.h"
#include "updater/ScriptFolder.h"
#include "updater/UpdaterOwnFiles.h"
#include "updater/UserMessages.h"

#include <atomic>
#include <cstdio>
#include <system_error>

namespace {

constexpr const char* kCompanyKey = "Brenwick Software";
constexpr const char* kInstallPathKey = "SOFTWARE\\Brenwick Software\\Updater";
const QString kCaption = QStringLiteral("Updater");

CUpdaterApp::ModeEntry g_updateDialog;
CUpdaterApp::ModeEntry g_rollbackDialog;
CUpdaterApp::ModeEntry g_fileList;

framework::MessageIcon iconOf(updater::MessageIcon icon) {
  switch (icon) {
    case updater::MessageIcon::None:
      return framework::MessageIcon::None;
    case updater::MessageIcon::Information:
      return framework::MessageIcon::Information;
    case updater::MessageIcon::Warning:
      return framework::MessageIcon::Warning;
    case updater::MessageIcon::Error:
      return framework::MessageIcon::Error;
    case updater::MessageIcon::Question:
      return framework::MessageIcon::Question;
  }
  return framework::MessageIcon::Default;
}

// The engine's boxes shown as the program's message boxes, on the GUI thread (a worker
// waits there for the answer). Without a display nobody can answer a question: its text
// goes to standard error and it is answered No, so that nothing is done in the name of a
// user who is not there.
class ProgramMessages : public updater::UserMessages {
 public:
  updater::MessageAnswer show(const updater::UserMessage& message) override {
    framework::MessageRequest box;
    box.text = QString::fromStdString(message.text);
    const bool question = message.buttons == updater::MessageButtons::YesNo;
    box.buttons = question ? (QMessageBox::Yes | QMessageBox::No) : QMessageBox::Ok;
    if (question && framework::runsWithoutDisplay()) {
      box.defaultButton = QMessageBox::No;
      m_unansweredQuestion = true;
    }
    box.icon = iconOf(message.icon);
    box.caption = kCaption;
    if (message.plainText) box.textFormat = Qt::PlainText;
    switch (framework::MessageService::show(box)) {
      case QMessageBox::Yes:
        return updater::MessageAnswer::Yes;
      case QMessageBox::No:
        return updater::MessageAnswer::No;
      default:
        return updater::MessageAnswer::Ok;
    }
  }
  // Whether a question was put while there was no display to answer it.
  bool HadUnansweredQuestion() const { return m_unansweredQuestion; }

 private:
  std::atomic<bool> m_unansweredQuestion{false};
};

ProgramMessages g_messages;

// A line on standard error only: for an ending whose window someone else shows.
void say(const std::string& text) { std::fprintf(stderr, "Updater: %s\n", text.c_str()); }

// Why a mode ends goes to standard error too, whether or not it is a terminal, so that a
// script or a log sees it; without a display the message service writes it there itself.
void showText(const std::string& text, framework::MessageIcon icon, const QString& caption = kCaption) {
  if (!framework::runsWithoutDisplay()) std::fprintf(stderr, "Updater: %s\n", text.c_str());
  framework::MessageRequest box;
  box.text = QString::fromStdString(text);
  box.icon = icon;
  box.caption = caption;
  framework::MessageService::show(box);
}

// The usage goes to standard output for a terminal, where its columns line up. Where a
// display is, the box shows it too, in a fixed-pitch font so that the columns stay aligned.
void showUsage() {
  const std::string usage = updater::visibleOptionsText();
  std::fputs(usage.c_str(), stdout);
  // The library ends the last line without a line feed; a shell prompt must not follow it.
  if (!usage.empty() && usage.back() != '\n') std::fputc('\n', stdout);
  std::fflush(stdout);
  if (framework::runsWithoutDisplay()) return;
  framework::MessageRequest box;
  box.text = QStringLiteral("<pre>%1</pre>").arg(QString::fromStdString(usage).toHtmlEscaped());
  box.textFormat = Qt::RichText;
  box.icon = framework::MessageIcon::None;
  box.caption = QStringLiteral("Updater accepts arguments:");
  framework::MessageService::show(box);
}

}  // namespace

CUpdaterApp::CUpdaterApp(int& argc, char** argv, std::vector<std::string> words)
    : QApplication(argc, argv), m_words(std::move(words)), m_executablePath(platform::executablePath()) {
  setApplicationName(kCaption);
  updater::setModuleFolder(m_executablePath.parent_path());
  CDoUpdate::Instance().SetMessages(&g_messages);
}

CUpdaterApp::~CUpdaterApp() {
  ExitInstance();
  CDoUpdate::Instance().SetMessages(nullptr);
}

void CUpdaterApp::SetUpdateDialogEntry(ModeEntry entry) { g_updateDialog = std::move(entry); }
void CUpdaterApp::SetRollbackDialogEntry(ModeEntry entry) { g_rollbackDialog = std::move(entry); }
void CUpdaterApp::SetFileListEntry(ModeEntry entry) { g_fileList = std::move(entry); }

int CUpdaterApp::InitInstance() {
  RemoveScratchFolder();
  // Every start, whatever its mode: a check or a run with nothing to do would otherwise
  // leave the scripts of ended updaters behind for ever.
  updater::removeStaleScripts();
  m_channel = std::make_unique<platform::InstanceChannel>(kInstanceName);
  WriteInstallPath();
  const updater::CommandLine commandLine = updater::parseCommandLine(m_words);
  if (ParseCommandLine(commandLine)) {
    m_exitCode = m_channel->isFirst() ? RunDialogMode(commandLine) : AskRunningUpdater(commandLine);
  }
  m_channel.reset();
  return m_exitCode;
}

void CUpdaterApp::ExitInstance() {
  if (CDoUpdate::Instance().IsBusy()) CDoUpdate::Instance().Stop();
  CUpdateConfig::Destroy();
  RemoveScratchFolder();
}

bool CUpdaterApp::ParseCommandLine(const updater::CommandLine& commandLine) {
  using updater::UpdaterMode;
  switch (commandLine.mode) {
    case UpdaterMode::Refused:
      showText(commandLine.error, framework::MessageIcon::Error);
      m_exitCode = updater::kExitRefused;
      return false;
    case UpdaterMode::Help:
      showUsage();
      return false;
    case UpdaterMode::Rollback:
    case UpdaterMode::Dialog:
      return true;
    case UpdaterMode::FileList:
    case UpdaterMode::Merge:
      if (!g_fileList) {
        showText("Generating and merging file lists is not available in this build of the updater.",
                 framework::MessageIcon::Error);
        m_exitCode = updater::kExitFailed;
        return false;
      }
      m_exitCode = g_fileList(*this, commandLine);
      return false;
    case UpdaterMode::Exit:
      m_exitCode = AskRunningUpdaterToExit();
      return false;
    case UpdaterMode::Check:
      // The first process checks itself; a later one asks the running updater to.
      return true;
    case UpdaterMode::CheckOnly:
      CDoUpdate::Instance().CheckOnly();
      m_exitCode = CheckOnlyStatus();
      return false;
  }
  return false;
}

int CUpdaterApp::AskRunningUpdaterToExit() const {
  // This process holds the instance lock only when no other updater of this user runs.
  if (m_channel->isFirst()) {
    say("no updater is running; there was nothing to ask to exit.");
    return updater::kExitDone;
  }
  // Waits until the running updater has stopped its work and answered; a listener that
  // never answers (within the channel's generous limit) is a failure, not a stop.
  switch (platform::InstanceChannel::send(kInstanceName, "exit", true)) {
    case platform::InstanceSendResult::Answered:
      say("the running updater has ended.");
      return updater::kExitDone;
    case platform::InstanceSendResult::NoListener:
      say("another updater is running, but it takes no requests now (a rollback window, or a file list being "
          "written); it was not asked to exit.");
      return updater::kExitOtherRunning;
    default:
      say("the running updater did not answer the request to exit.");
      return updater::kExitFailed;
  }
}

int CUpdaterApp::AskRunningUpdater(const updater::CommandLine& commandLine) const {
  if (commandLine.mode == updater::UpdaterMode::Rollback) {
    showText("Another updater is running; the rollback can start once it has ended (updater --exit ends it).",
             framework::MessageIcon::Warning);
    return updater::kExitOtherRunning;
  }
  // The running updater shows what its check finds.
  if (platform::InstanceChannel::send(kInstanceName, "check", false) == platform::InstanceSendResult::Sent) {
    say("another updater is running; it was asked to check for updates.");
    return updater::kExitAskedRunning;
  }
  showText("Another updater is running, and it takes no requests now (a rollback window, or a file list being "
           "written); nothing was checked.",
           framework::MessageIcon::Warning);
  return updater::kExitOtherRunning;
}

int CUpdaterApp::CheckOnlyStatus() const {
  if (g_messages.HadUnansweredQuestion()) {
    std::fputs("Updater: there is no display to ask this on; nothing was opened.\n", stderr);
    return updater::kExitNeedsDisplay;
  }
  const CDoUpdate& controller = CDoUpdate::Instance();
  std::fputs(controller.LastCheckReport().c_str(), stderr);
  return controller.EmptyCheckStatus();
}

int CUpdaterApp::RunDialogMode(const updater::CommandLine& commandLine) {
  // The crash handler installs itself when the library loads; a missing library is ignored.
  std::string loadError;
  platform::loadLibraryBesideProgram("libfaultcap.so", loadError);
  m_profile = std::make_unique<platform::RegistryProfile>(kCompanyKey, "Updater");
  const bool rollback = commandLine.mode == updater::UpdaterMode::Rollback;
  const ModeEntry& entry = rollback ? g_rollbackDialog : g_updateDialog;
  if (!entry) {
    showText(rollback ? "The rollback dialog is not available in this build of the updater."
                      : "The update dialog is not available in this build of the updater.",
             framework::MessageIcon::Error);
    return updater::kExitFailed;
  }
  const int lockStatus = LockInstallation();
  return lockStatus == updater::kExitDone ? entry(*this, commandLine) : lockStatus;
}

int CUpdaterApp::LockInstallation() {
  // One run at a time updates or rolls back this installation, whichever user or login
  // started it: two would clear each other's downloads and replace the same files. The
  // instance lock cannot tell, since it lives in each login's runtime folder.
  m_runLock = std::make_unique<platform::FileLock>(updater::runLockPath(m_executablePath.parent_path()));
  std::error_code ec;
  switch (m_runLock->tryLock(ec)) {
    case platform::FileLock::State::Held:
      return updater::kExitDone;
    case platform::FileLock::State::Busy:
      showText("Another update of this installation (" + m_executablePath.parent_path().string() +
                   ") is running, in another session or by another user; nothing was done.",
               framework::MessageIcon::Warning);
      return updater::kExitOtherRunning;
    case platform::FileLock::State::Failed:
      break;
  }
  showText("The installation cannot be locked for this run (" + m_runLock->path().string() + ": " + ec.message() +
               "); nothing was done.",
           framework::MessageIcon::Error);
  return updater::kExitFailed;
}

void CUpdaterApp::RemoveScratchFolder() const {
  std::error_code ec;
  // Removed in the held updater folder: a link in its place, or anywhere in it, is removed
  // itself, never followed. Failures are ignored.
  const platform::HeldFolder module = platform::HeldFolder::open(m_executablePath.parent_path(), ec);
  if (module.valid()) platform::removeTreeAt(module.descriptor(), updater::kScratchFolderName, ec);
}

void CUpdaterApp::WriteInstallPath() const {
  // The key is never created: only an installed updater publishes its place.
  auto key = platform::RegistryKey::open(platform::RegistryHive::LocalMachine, kInstallPathKey);
  if (key.isOpen() && key.isWritable()) key.writeString("InstallPath", m_executablePath.string());
}
