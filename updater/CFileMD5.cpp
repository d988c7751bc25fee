#include "updater/CFileMD5.h"

#include "platform/FileDescriptor.h"
#include "platform/Md5Digest.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

int openWithRetries(const std::filesystem::path& path, int attempts, std::chrono::milliseconds delay) {
  for (int attempt = 1;; ++attempt) {
    // Non-blocking, so that a FIFO is refused below instead of waited on.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0 || attempt >= attempts) return fd;
    // Not an interruption point: a digest is never cut short half-way.
    std::this_thread::sleep_for(delay);
  }
}

}  // namespace

std::string CFileMD5::GetMD5String(const std::filesystem::path& path) {
  m_digest.clear();
  Compute(path);
  return m_digest;
}

std::string CFileMD5::GetMD5StringOf(int fd) {
  m_digest.clear();
  if (::lseek(fd, 0, SEEK_SET) == 0) ComputeOf(fd);
  return m_digest;
}

void CFileMD5::Compute(const std::filesystem::path& path) {
  platform::FileDescriptor file(openWithRetries(path, kOpenAttempts, m_retryDelay));
  if (file.valid()) ComputeOf(file.get());
}

void CFileMD5::ComputeOf(int fd) {
  struct stat info {};
  // An empty file has no digest text (lists carry "" for it), and only regular files
  // have content: a folder opens here but cannot be read.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0) return;
  if (auto digest = platform::md5HexOfDescriptor(fd)) m_digest = *digest;
}
