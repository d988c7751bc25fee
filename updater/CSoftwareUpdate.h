#pragma once
// One installed product kept up to date: its check downloads the product's file list and
// keeps the entries whose local file needs updating; its update runs on a worker thread
// of its own and, per entry, runs the pre-actions, downloads the file into the download
// folder, verifies its MD5, backs up the installed file and renames the new one into
// place, runs the post-actions and reports progress. A file never carries its installed
// name before its digest matched, so a stopped or killed run leaves no fragment there.
//
// Threads: construction, CheckUpdate and StartUpdate on the GUI thread; Run and the
// callbacks on the product's worker. The object must outlive its worker: Join() first.

#include "net/CHttpDownloadClient.h"
#include "updater/UpdateFileEntry.h"

#include <atomic>
#include <boost/thread/thread.hpp>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class TemporaryFile;
}
namespace updater {
class DownloadTarget;
class RunFailures;
class UserMessages;
}  // namespace updater

class CSoftwareUpdate {
 public:
  using ItemProgress = std::function<void(int row, int percent)>;
  using Notice = std::function<void()>;

  // publicKey: when not empty, the product's file list must carry a valid signature.
  // messages: where the product's boxes go (null: nowhere); it must outlive the product.
  CSoftwareUpdate(std::string name, std::string updateUrl, std::string installPath, std::string iconFile,
                  std::string publicKey = {}, updater::UserMessages* messages = nullptr);
  // Does not wait for a running worker: the owner joins it first.
  ~CSoftwareUpdate();
  CSoftwareUpdate(const CSoftwareUpdate&) = delete;
  CSoftwareUpdate& operator=(const CSoftwareUpdate&) = delete;

  const std::string& GetName() const { return m_name; }
  const std::string& GetUpdateUrl() const { return m_updateUrl; }
  const std::string& GetInstallPath() const { return m_installPath; }
  const std::string& GetIconFile() const { return m_iconFile; }
  const std::string& GetServer() const { return m_server; }
  const std::string& GetPort() const { return m_port; }
  const std::string& GetPath() const { return m_path; }
  const std::string& GetChangeLog() const { return m_changeLog; }
  std::vector<std::unique_ptr<UpdateFileEntry>>& GetEntries() { return m_entries; }
  // Whether every entry of the run was installed.
  bool Succeeded() const { return m_bSucceeded; }

  // How downloads connect (time-outs, certificates trusted besides the system's).
  void SetDownloadOptions(const net::HttpDownloadOptions& options) { m_downloadOptions = options; }

  // Where the failed entries of a run go (null: each one straight to the message sink);
  // it must outlive the worker.
  void SetFailureReport(updater::RunFailures* failures) { m_failures = failures; }

  // What the last check found. ListRefused: the product has a key and the list's signature
  // is missing or does not verify, so nothing of the list was used.
  enum class CheckResult { NotChecked, Updates, NothingToUpdate, ListUnreachable, ListUnusable, ListRefused };
  // Downloads and reads the file list (into temporary files of this check, in the
  // system's temporary folder: nothing beside the updater is written, so a check needs no
  // run lock); true when at least one entry needs updating.
  bool CheckUpdate();
  CheckResult GetCheckResult() const { return m_checkResult; }
  // Why the list could not be fetched or used; "" otherwise.
  const std::string& GetCheckError() const { return m_checkError; }

  // Removes the download folder with whatever a stopped or killed run left in it. Only
  // while no worker of this product runs.
  void RemoveDownloadFolder();

  // Starts the worker; `finished` is called once it went through every entry, or failed.
  // Backup copies go to the backup database's group of the current run. When no thread can
  // be had, the run fails at once: the failure is reported, `finished` is called on this
  // thread before this answers false.
  bool StartUpdate(ItemProgress itemProgress, Notice step, Notice finished);
  // Asks the worker to stop at its next interruption point.
  void Interrupt();
  // Waits for the worker to end, at most `milliseconds` (negative: no limit); true once it has.
  bool Join(int milliseconds = -1);

  // The updater's folder, its backup folder, and the record of the temporaries that
  // putting files in place makes outside the download folder (StaleTemporaries.h).
  static std::filesystem::path ModuleFolder();
  static std::filesystem::path BackupFolder();
  static std::filesystem::path TemporaryRecord();

 private:
  bool HasUsableInstallPath() const;
  bool DownloadFileList(const platform::TemporaryFile& listFile, const platform::TemporaryFile& signatureFile);
  void Run();
  void UpdateEntry(UpdateFileEntry& entry);
  void Fail(const std::string& text);
  std::string RemoteAddress(const UpdateFileEntry& entry) const;
  bool DownloadFile(const UpdateFileEntry& entry, std::optional<updater::DownloadTarget>& file, std::string& failure);
  bool InstallFile(const UpdateFileEntry& entry, updater::DownloadTarget& downloaded, std::string& why);
  bool BackUpFile(const UpdateFileEntry& entry, const std::filesystem::path& target, std::string& why);
  void OnDownloadProgress(std::uint64_t received);
  void RunActions(const std::vector<UpdateAction>& actions);
  void ClearEntries();

  std::string m_name;
  std::string m_updateUrl;
  std::string m_installPath;
  std::string m_iconFile;
  std::string m_publicKey;
  updater::UserMessages* m_messages;
  updater::RunFailures* m_failures = nullptr;
  CheckResult m_checkResult = CheckResult::NotChecked;
  std::string m_checkError;
  net::HttpDownloadOptions m_downloadOptions;
  std::string m_server;
  std::string m_port;
  std::string m_path;
  std::string m_changeLog;
  std::int64_t m_curSize = 0;
  int m_curRow = 0;
  std::atomic<bool> m_bSucceeded{true};
  std::vector<std::unique_ptr<UpdateFileEntry>> m_entries;
  std::filesystem::path m_downloadFolder;
  ItemProgress m_itemProgress;
  Notice m_step;
  Notice m_finished;
  std::atomic<bool> m_workerEnded{false};
  boost::thread m_thread;
};
