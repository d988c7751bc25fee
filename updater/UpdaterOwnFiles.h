#pragma once
// What the updater keeps for itself: beside it (its folder, updater::moduleFolder()) the
// record of temporaries, the backup database with its journals, the backup folder, the
// downloaded file list and its signature, its settings (UpdateConfig.xml, which carries the
// key lists are checked with) and its scratch folder; in each product's installation
// folder the download folder. A file list never writes any of them: a list that could
// would decide what the next run deletes, restores or trusts.

#include <filesystem>
#include <map>
#include <vector>

namespace updater {

// The download folder's name in an installation folder.
inline constexpr const char* kDownloadFolderName = "UpdateDownload";
// The scratch folder's name beside the updater, removed at every start and end.
inline constexpr const char* kScratchFolderName = "qazwsxed";
// Where a product's file list (and, with ".sig", its signature) is downloaded beside the updater.
inline constexpr const char* kListFileName = "filelist.xml";
inline constexpr const char* kListSignatureFileName = "filelist.xml.sig";
// The updater's settings beside it.
inline constexpr const char* kConfigFileName = "UpdateConfig.xml";
// The file locked beside the updater while a run updates or rolls back; the updater's own too.
inline constexpr const char* kRunLockName = "UpdateRun.lock";

// Those files and folders for one installation, looked up once: a list names thousands of
// files, and each is checked against every one of them.
class UpdaterOwnFiles {
 public:
  // `installFolder` may be empty (no download folder then); so may `moduleFolder`.
  UpdaterOwnFiles(const std::filesystem::path& moduleFolder, const std::filesystem::path& installFolder);

  // True when `path` is one of those files or folders, or lies below one of the folders.
  // Symbolic links of the parts that exist are followed, so a link in the installation
  // that leads to them counts too. The files are looked at as they are at this call.
  bool owns(const std::filesystem::path& path) const;

 private:
  std::filesystem::path comparableListed(const std::filesystem::path& path) const;

  std::vector<std::filesystem::path> m_owned;  // as a write would meet them
  // Folders of the names looked at so far, as a write would meet them.
  mutable std::map<std::filesystem::path, std::filesystem::path> m_folders;
};

}  // namespace updater
