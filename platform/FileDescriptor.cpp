/*
 * Each object owns at most one descriptor, with -1 for none, and writeAllBytes works on a borrowed
 * one.
 */
#include "platform/FileDescriptor.h"

#include <cerrno>
#include <unistd.h>

namespace platform {

FileDescriptor::~FileDescriptor() {
  if (m_fd >= 0) ::close(m_fd);
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    close();
    m_fd = other.m_fd;
    other.m_fd = -1;
  }
  return *this;
}

bool FileDescriptor::close() {
  if (m_fd < 0) return true;
  int fd = m_fd;
  // Cleared before the close, so the destructor cannot close the number again after a failure.
  m_fd = -1;
  return ::close(fd) == 0;
}

bool writeAllBytes(int fd, std::string_view bytes, std::error_code& ec) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // A write of zero bytes sets no errno; ENOSPC ends the loop.
      ec = std::error_code(written < 0 ? errno : ENOSPC, std::generic_category());
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

}  // namespace platform
