/*
 * Keeps a stack of the folders a walk is inside of; each enter that returns true needs one leave,
 * and one that returns false needs none.
 */
#include "platform/FolderWalkPath.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

namespace platform {

bool FolderWalkPath::enter(const std::filesystem::path& folder, std::error_code& ec) {
  ec.clear();
  struct stat status {};
  // stat follows the links: a link to a folder is that folder.
  if (::stat(folder.c_str(), &status) != 0) {
    ec.assign(errno, std::generic_category());
    return false;
  }
  if (!S_ISDIR(status.st_mode)) {
    ec = std::make_error_code(std::errc::not_a_directory);
    return false;
  }
  const Identity identity(status.st_dev, status.st_ino);
  if (std::find(m_folders.begin(), m_folders.end(), identity) != m_folders.end()) return false;
  // m_walked keeps folders after leave, unlike m_folders: a folder left and met again through a
  // link fails this insert, with ec still clear.
  if (m_revisits == Revisits::Refused && !m_walked.insert(identity).second) return false;
  m_folders.push_back(identity);
  return true;
}

bool FolderWalkPath::enter(const std::filesystem::path& folder) {
  std::error_code ignored;
  return enter(folder, ignored);
}

void FolderWalkPath::leave() {
  if (!m_folders.empty()) m_folders.pop_back();
}

}  // namespace platform
