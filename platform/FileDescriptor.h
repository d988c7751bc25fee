#pragma once
// An owned POSIX file descriptor and the write loop every whole-file writer needs.

#include <string_view>
#include <system_error>

namespace platform {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  ~FileDescriptor();
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Closes now; false when the close reports an error (a late write error among them).
  bool close();

 private:
  int fd_;
};

// Writes every byte, retrying after interruptions and short writes; ec says why it failed.
bool writeAllBytes(int fd, std::string_view bytes, std::error_code& ec);

}  // namespace platform
