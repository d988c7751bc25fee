#include "platform/AtomicFile.h"

#include "platform/FileDescriptor.h"
#include "platform/TemporaryFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace fs = std::filesystem;

namespace {

std::error_code lastError() { return std::error_code(errno, std::generic_category()); }

// The mode the rewritten file should have: the old file's, else 0666 less the umask.
mode_t targetMode(const fs::path& target) {
  struct stat info {};
  if (::stat(target.c_str(), &info) == 0) return info.st_mode & 07777;
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

bool writeFileAtomically(const fs::path& target, std::string_view content, std::error_code& ec) {
  ec.clear();
  fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  TemporaryFile temp(folder, "." + target.filename().string() + ".", ".tmp");
  if (!temp.valid()) {
    ec = temp.error();
    return false;
  }
  if (!writeAllBytes(temp.descriptor(), content, ec)) return false;
  if (::fchmod(temp.descriptor(), targetMode(target)) != 0 || ::fsync(temp.descriptor()) != 0) {
    ec = lastError();
    return false;
  }
  if (!temp.close()) {
    ec = temp.error();
    return false;
  }
  fs::rename(temp.path(), target, ec);
  if (ec) return false;  // the temporary file is removed with `temp`
  temp.release();
  return true;
}

bool readWholeFile(const fs::path& path, std::string& content, std::error_code& ec) {
  ec.clear();
  content.clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    ec = lastError();
    return false;
  }
  char buffer[65536];
  for (;;) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ec = lastError();  // a folder answers EISDIR here
    if (got <= 0) break;
    content.append(buffer, static_cast<size_t>(got));
  }
  ::close(fd);
  return !ec;
}

bool copyFileAtomically(const fs::path& source, const fs::path& target, std::error_code& ec) {
  std::string content;
  if (!readWholeFile(source, content, ec)) return false;
  return writeFileAtomically(target, content, ec);
}

}  // namespace platform
