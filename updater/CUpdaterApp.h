#pragma once
// The updater program: start-up, the command line and its modes, and the single
// instance. One-shot modes (help, asking the running updater to exit or to check,
// check-only) end the process without a window of their own; the dialog modes run only
// in the first instance of the user, and only while they hold the installation's run lock.
// Every ending says why on standard error.

#include "platform/InstanceChannel.h"
#include "updater/CommandLine.h"

#include <QApplication>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class FileLock;
class RegistryProfile;
}  // namespace platform

class CUpdaterApp : public QApplication {
 public:
  // The name under which the first instance is locked and listens.
  static constexpr const char* kInstanceName = "BrenwickUpdaterUniqueInstance";

  // `words`: the command line after the program name, copied before Qt removes its own options.
  CUpdaterApp(int& argc, char** argv, std::vector<std::string> words);
  ~CUpdaterApp() override;

  // Runs the start-up and the chosen mode; the process's exit status.
  int InitInstance();
  void ExitInstance();

  // The channel of the first instance, for the update dialog to listen on.
  platform::InstanceChannel& Channel() { return *m_channel; }

  // Entries of the modes whose windows or file-list tools live in other libraries; each
  // returns the exit status. Unset, the mode ends with a message saying it is missing.
  using ModeEntry = std::function<int(CUpdaterApp&, const updater::CommandLine&)>;
  static void SetUpdateDialogEntry(ModeEntry entry);
  static void SetRollbackDialogEntry(ModeEntry entry);
  static void SetFileListEntry(ModeEntry entry);

 private:
  // False when a one-shot mode has run or the command line was refused.
  bool ParseCommandLine(const updater::CommandLine& commandLine);
  int RunDialogMode(const updater::CommandLine& commandLine);
  // For a process that is not the first: asks the running updater to check (a rollback
  // asks nothing); the exit status.
  int AskRunningUpdater(const updater::CommandLine& commandLine) const;
  int AskRunningUpdaterToExit() const;
  // Takes the installation's run lock for this process's life; kExitDone once held, else
  // the exit status, having said why.
  int LockInstallation();
  // The exit status of the check-only mode after its check (updater::ExitStatus).
  int CheckOnlyStatus() const;
  void RemoveScratchFolder() const;
  void WriteInstallPath() const;

  std::vector<std::string> m_words;
  // Taken once: after the updater has replaced its own file the link names a deleted file.
  std::filesystem::path m_executablePath;
  std::unique_ptr<platform::InstanceChannel> m_channel;
  std::unique_ptr<platform::RegistryProfile> m_profile;
  // Held until the process ends: ExitInstance still stops a running update under it.
  std::unique_ptr<platform::FileLock> m_runLock;
  int m_exitCode = 0;
};
