#include "database/ContentFiles.h"

#include "platform/FileDescriptor.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace database {
namespace {

bool readExactly(int fd, char* buffer, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t got = ::read(fd, buffer + done, size - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;  // an error, or the file got shorter
    done += static_cast<size_t>(got);
  }
  return true;
}

}  // namespace

bool readContentFile(const std::filesystem::path& path, std::string& bytes) {
  // Non-blocking, so that a FIFO in place of a file fails instead of waiting for a writer.
  platform::FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!file.valid()) return false;
  struct stat info {};
  if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  bytes.assign(static_cast<size_t>(info.st_size), '\0');
  return readExactly(file.get(), bytes.data(), bytes.size());
}

bool writeContentFile(const std::filesystem::path& path, std::string_view bytes) {
  platform::FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666));
  if (!file.valid()) return false;
  std::error_code ignored;
  bool written = platform::writeAllBytes(file.get(), bytes, ignored);
  return file.close() && written;
}

}  // namespace database
