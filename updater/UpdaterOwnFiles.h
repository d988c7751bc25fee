#pragma once
// What the updater keeps for itself, and the one place every path of it is made: beside
// the updater (its folder, updater::moduleFolder()) the record of temporaries, the backup
// database with its journals, the backup folder, the file list the publisher writes and its
// signature, its settings (UpdateConfig.xml, which carries the key lists are checked
// with), its scratch folder and the lock a run holds; in each product's installation folder the download
// folder. A file list never writes any of them: a list that could would decide what the
// next run deletes, restores or trusts. A new file of the updater gets its name here, in
// kNamesBesideUpdater, so the check below knows it as soon as the writers can make it.

#include "platform/FileDescriptor.h"
#include "platform/HeldFolder.h"

#include <array>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace updater {

// The record of temporaries made outside the download folder (StaleTemporaries.h).
inline constexpr const char* kTemporaryRecordName = "UpdateTemporaries.list";
// The backup database (CBackupDB.h) and the folder of its copies.
inline constexpr const char* kBackupDatabaseName = "UpdateBackup.db";
inline constexpr const char* kBackupFolderName = "UpdateBackup";
// The download folder's name in an installation folder.
inline constexpr const char* kDownloadFolderName = "UpdateDownload";
// The scratch folder's name beside the updater, removed at every start and end.
inline constexpr const char* kScratchFolderName = "qazwsxed";
// The file list the publisher's tools write beside the updater (and, with ".sig", its
// signature); checks download theirs into temporary files elsewhere.
inline constexpr const char* kListFileName = "filelist.xml";
inline constexpr const char* kListSignatureFileName = "filelist.xml.sig";
// The updater's settings beside it.
inline constexpr const char* kConfigFileName = "UpdateConfig.xml";
// The file locked beside the updater while a run updates or rolls back; the updater's own too.
inline constexpr const char* kRunLockName = "UpdateRun.lock";

// Every name the updater owns beside it; a folder's content is its own too.
inline const std::array<std::string, 11> kNamesBesideUpdater{
    kTemporaryRecordName,
    kBackupDatabaseName,
    std::string(kBackupDatabaseName) + "-journal",
    std::string(kBackupDatabaseName) + "-wal",
    std::string(kBackupDatabaseName) + "-shm",
    kBackupFolderName,
    kListFileName,
    kListSignatureFileName,
    kConfigFileName,
    kScratchFolderName,
    kRunLockName,
};

// The paths of those files and folders, for the updater's folder `module`.
inline std::filesystem::path temporaryRecordPath(const std::filesystem::path& module) {
  return module / kTemporaryRecordName;
}
inline std::filesystem::path backupDatabasePath(const std::filesystem::path& module) {
  return module / kBackupDatabaseName;
}
inline std::filesystem::path backupFolderPath(const std::filesystem::path& module) {
  return module / kBackupFolderName;
}
inline std::filesystem::path configFilePath(const std::filesystem::path& module) { return module / kConfigFileName; }
inline std::filesystem::path scratchFolderPath(const std::filesystem::path& module) {
  return module / kScratchFolderName;
}
inline std::filesystem::path runLockPath(const std::filesystem::path& module) { return module / kRunLockName; }
inline std::filesystem::path downloadFolderPath(const std::filesystem::path& installFolder) {
  return installFolder / kDownloadFolderName;
}

// The backup folder beside the updater in `module`, opened as it is found there: a link in
// its place is not followed (ELOOP or ENOTDIR). Its copies are read and removed through it.
platform::FileDescriptor openBackupFolder(const std::filesystem::path& module, std::error_code& ec);

// Those files and folders for one installation, told apart by the identity (device and
// inode) of their folders, so that every path to them counts: through a link, a bind
// mount or any other spelling. The folders are looked up at construction: make the
// object just before the write it guards.
class UpdaterOwnFiles {
 public:
  // `installFolder` may be empty (no download folder then); so may `moduleFolder`.
  UpdaterOwnFiles(const std::filesystem::path& moduleFolder, const std::filesystem::path& installFolder);

  // True when `name` in the held folder is one of those files or folders, or the folder
  // lies in one of the folders (at any depth). This is the check a write makes on the
  // folder it writes in.
  bool ownsEntry(const platform::HeldFolder& folder, const std::string& name) const;

  // The same for a path as a write would meet it now: through its chain of links (a
  // dangling one too), in its nearest folder that exists, with the first name below that.
  // A list's names are checked this way when it is read, to warn early; the write checks
  // again.
  bool owns(const std::filesystem::path& path) const;

 private:
  bool isOwnName(const platform::FileIdentity& folder, const std::string& name) const;
  bool liesInOwnFolder(const platform::HeldFolder& folder) const;

  // The folders whose entries of these names are the updater's.
  std::vector<std::pair<platform::FileIdentity, std::vector<std::string>>> m_namesIn;
  // The updater's folders that exist: everything in them is its own.
  std::vector<platform::FileIdentity> m_folders;
  // Whether each folder met so far lies in one of them; a list names thousands of files
  // in a few folders.
  mutable std::map<platform::FileIdentity, bool> m_inOwnFolder;
};

}  // namespace updater
