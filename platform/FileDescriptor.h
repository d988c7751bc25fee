#pragma once
// An owned POSIX file descriptor and the write loop every whole-file writer needs.

#include <string_view>
#include <system_error>

namespace platform {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
  ~FileDescriptor();
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  FileDescriptor(FileDescriptor&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;

  int get() const { return m_fd; }
  bool valid() const { return m_fd >= 0; }
  // Closes now; false when the close reports an error (a late write error among them).
  bool close();

 private:
  int m_fd;
};

// Writes every byte, retrying after interruptions and short writes; ec says why it failed.
bool writeAllBytes(int fd, std::string_view bytes, std::error_code& ec);

}  // namespace platform
