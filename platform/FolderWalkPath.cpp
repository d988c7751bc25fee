#include "platform/FolderWalkPath.h"

#include <algorithm>
#include <sys/stat.h>

namespace platform {

bool FolderWalkPath::enter(const std::filesystem::path& folder) {
  struct stat info {};
  // stat follows the links: a link to a folder is that folder.
  if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  const std::pair<dev_t, ino_t> identity(info.st_dev, info.st_ino);
  if (std::find(m_onPath.begin(), m_onPath.end(), identity) != m_onPath.end()) return false;
  m_onPath.push_back(identity);
  return true;
}

void FolderWalkPath::leave() {
  if (!m_onPath.empty()) m_onPath.pop_back();
}

}  // namespace platform
