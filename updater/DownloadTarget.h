#pragma once
// The file one download of a product is written to: made fresh in the installation's
// download folder, whose folders are each opened (or made) inside the one held before
// it, from the held installation folder down, with no link followed. A command run
// before the download (a list's pre-action) that turned `UpdateDownload`, or a folder
// below it, into a link therefore makes the download fail, and nothing is written where
// the link leads. The file is written, read and moved through its descriptor and its
// held folder; unless released, it is removed when the object goes, and only while its
// name in that folder is still this very file.
// One object per download, on the thread that downloads.

#include "platform/FileDescriptor.h"
#include "platform/HeldFolder.h"

#include <filesystem>
#include <optional>
#include <string>

namespace updater {

class DownloadTarget {
 public:
  // Makes `relativeName` (a list's name, '/'-separated, no "..") in the download folder of
  // `installFolder`, empty and open for writing and reading. Nothing, and `why` says so,
  // when a folder on the way is a link or no folder, or the file cannot be made.
  static std::optional<DownloadTarget> create(const std::filesystem::path& installFolder,
                                              const std::filesystem::path& relativeName, std::string& why);

  ~DownloadTarget();
  DownloadTarget(DownloadTarget&&) noexcept = default;
  DownloadTarget& operator=(DownloadTarget&&) = delete;
  DownloadTarget(const DownloadTarget&) = delete;
  DownloadTarget& operator=(const DownloadTarget&) = delete;

  int descriptor() const { return m_file.get(); }
  const platform::HeldFolder& folder() const { return m_folder; }
  const std::string& name() const { return m_name; }
  // Its path as it was reached: for messages only.
  std::filesystem::path path() const { return m_folder.path() / m_name; }

  // The file has left the download folder (it was moved into place): nothing to remove.
  void release() { m_released = true; }

 private:
  DownloadTarget(platform::HeldFolder folder, std::string name, platform::FileDescriptor file);
  void removeIfStillOurs() const;

  platform::HeldFolder m_folder;
  std::string m_name;
  platform::FileDescriptor m_file;
  bool m_released = false;
};

}  // namespace updater
