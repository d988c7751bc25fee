#pragma once
// A folder held by an open descriptor. What is made, renamed or removed through it
// happens in that very folder, whatever is renamed or linked along its path meanwhile;
// and its identity (device and inode) says which folder it is by whatever path it was
// reached (a link, a bind mount), where its path text would not.
// One object per use; not shared between threads while it is moved.

#include "platform/FileDescriptor.h"
#include "platform/FileIdentity.h"

#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <system_error>

namespace platform {

// The identity of an open file; nothing when it cannot be read.
std::optional<FileIdentity> identityOf(int fd);

class HeldFolder {
 public:
  HeldFolder() = default;

  // Opens the folder at `path`, its links followed as any path lookup follows them.
  // Invalid, with ec, when that is no folder or cannot be opened.
  static HeldFolder open(const std::filesystem::path& path, std::error_code& ec);

  // Opens the folder that `relative` names beneath this one. Links met on the way are
  // followed only while they stay beneath it: an absolute link, or ".." past this
  // folder, is refused (ec: cross_device_link). With `create`, each missing folder is
  // made in the folder held just before it, so none is made anywhere else.
  HeldFolder openBeneath(const std::filesystem::path& relative, bool create, std::error_code& ec) const;

  // Opens the folder that `relative` names beneath this one, each of its folders opened
  // in the one held before it, with no link followed: a link on the way fails (ELOOP or
  // ENOTDIR) wherever it leads, and ".." is refused (cross_device_link). With `create`,
  // each missing folder is made in the folder held just before it.
  HeldFolder openWithoutLinks(const std::filesystem::path& relative, bool create, std::error_code& ec) const;

  // The folder this one lies in, through its ".." entry: its real parent, whatever path
  // led here. The root is its own parent.
  HeldFolder parent(std::error_code& ec) const;

  bool valid() const { return m_fd.valid(); }
  int descriptor() const { return m_fd.get(); }
  // The path it was reached by: for messages and records, never to find it again.
  const std::filesystem::path& path() const { return m_path; }
  const FileIdentity& identity() const { return m_identity; }

 private:
  HeldFolder(FileDescriptor fd, std::filesystem::path path, std::error_code& ec);

  FileDescriptor m_fd;
  std::filesystem::path m_path;
  FileIdentity m_identity;
};

}  // namespace platform
