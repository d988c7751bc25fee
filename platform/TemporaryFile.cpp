#include "platform/TemporaryFile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace fs = std::filesystem;

TemporaryFile::TemporaryFile(const fs::path& folder, const std::string& prefix, const std::string& suffix) {
  std::string pattern = (folder / (prefix + "XXXXXX" + suffix)).string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  // mkostemps creates the file with O_EXCL and mode 0600 in one step; close-on-exec is set
  // in that same step, so a child started meanwhile by another thread never inherits it.
  int fd = ::mkostemps(buffer.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
  if (fd < 0) {
    m_error = std::error_code(errno, std::generic_category());
    return;
  }
  ::fchmod(fd, S_IRUSR | S_IWUSR);
  m_fd = fd;
  m_path = fs::path(buffer.data());
}

TemporaryFile::~TemporaryFile() { removeFile(); }

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept
    : m_path(std::move(other.m_path)), m_fd(other.m_fd), m_error(other.m_error) {
  other.m_path.clear();
  other.m_fd = -1;
}

TemporaryFile& TemporaryFile::operator=(TemporaryFile&& other) noexcept {
  if (this != &other) {
    removeFile();
    m_path = std::move(other.m_path);
    m_fd = other.m_fd;
    m_error = other.m_error;
    other.m_path.clear();
    other.m_fd = -1;
  }
  return *this;
}

bool TemporaryFile::close() {
  if (m_fd < 0) return true;
  int result = ::close(m_fd);
  m_fd = -1;
  if (result != 0) {
    m_error = std::error_code(errno, std::generic_category());
    return false;
  }
  return true;
}

fs::path TemporaryFile::release() {
  close();
  fs::path kept = std::move(m_path);
  m_path.clear();
  return kept;
}

void TemporaryFile::removeFile() {
  close();
  if (!m_path.empty()) {
    std::error_code ignored;
    fs::remove(m_path, ignored);
    m_path.clear();
  }
}

fs::path temporaryFolder() {
  const char* tmp = std::getenv("TMPDIR");
  if (tmp != nullptr && *tmp == '/') return fs::path(tmp);
  return fs::path("/tmp");
}

}  // namespace platform
