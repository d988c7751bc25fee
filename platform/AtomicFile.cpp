#include "platform/AtomicFile.h"

#include "platform/FileDescriptor.h"
#include "platform/HeldFolder.h"
#include "platform/TemporaryFile.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace fs = std::filesystem;

namespace {

// How much of the target's name the temporary name repeats: the whole of a long name
// plus the random part would pass the system's limit for one name.
constexpr std::size_t kNameKeptInTemporary = 100;

// As many links as the kernel follows in one path lookup.
constexpr int kMostLinksFollowed = 40;

std::error_code lastError() { return std::error_code(errno, std::generic_category()); }

// The process's umask, read without changing it. umask() can only be read by setting it,
// and setting it even for a moment gives files that other threads create meanwhile the
// wrong mode. Owner-only when the mask cannot be read.
mode_t currentUmask() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("Umask:", 0) != 0) continue;
    const auto digits = line.find_first_of("01234567");
    unsigned mask = 0;
    if (digits != std::string::npos &&
        std::from_chars(line.data() + digits, line.data() + line.size(), mask, 8).ec == std::errc())
      return static_cast<mode_t>(mask & 0777);
  }
  return 077;
}

// The mode the rewritten file should have: the old file's, else 0666 less the umask.
mode_t targetMode(const fs::path& target) {
  struct stat info {};
  if (::stat(target.c_str(), &info) == 0) return info.st_mode & 07777;
  return 0666 & ~currentUmask();
}

// Writes through a temporary file in the held folder: `fill` gives it its content, then
// it gets `mode`, is flushed to disk and renamed over `name` there. `created` (when set)
// learns the temporary's path first.
template <typename Fill>
bool replaceInFolder(const HeldFolder& folder, const std::string& name, mode_t mode, const TemporaryCreated& created,
                     std::error_code& ec, Fill&& fill) {
  ec.clear();
  TemporaryFile temp(folder, "." + name.substr(0, kNameKeptInTemporary) + ".", ".tmp");
  if (!temp.valid()) {
    ec = temp.error();
    return false;
  }
  if (created) created(temp.path(), temp.descriptor());
  if (!fill(temp.descriptor(), ec)) return false;
  if (::fchmod(temp.descriptor(), mode) != 0 || ::fsync(temp.descriptor()) != 0) {
    ec = lastError();
    return false;
  }
  if (!temp.close()) {
    ec = temp.error();
    return false;
  }
  if (::renameat(folder.descriptor(), temp.name().c_str(), folder.descriptor(), name.c_str()) != 0) {
    ec = lastError();
    return false;  // the temporary file is removed with `temp`
  }
  temp.release();
  return true;
}

// The same for a path: the end of its chain of links, in its folder as that is now.
template <typename Fill>
bool replaceThroughTemporary(const fs::path& linkedTarget, mode_t mode, std::error_code& ec, Fill&& fill) {
  ec.clear();
  const fs::path target = resolveLinkedTarget(linkedTarget, ec);
  if (ec) return false;
  if (!target.has_filename()) {
    ec = std::make_error_code(std::errc::is_a_directory);
    return false;
  }
  const HeldFolder folder = HeldFolder::open(target.parent_path().empty() ? fs::path(".") : target.parent_path(), ec);
  if (!folder.valid()) return false;
  return replaceInFolder(folder, target.filename().string(), mode, {}, ec, std::forward<Fill>(fill));
}

// Opens a regular file for reading; its descriptor (the caller owns it), or -1 and ec.
int openRegularFile(const fs::path& path, std::error_code& ec) {
  // Non-blocking, so that a FIFO in the file's place is refused instead of waiting for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    ec = lastError();
    return -1;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    ec = lastError();
  } else if (!S_ISREG(info.st_mode)) {
    ec = std::make_error_code(S_ISDIR(info.st_mode) ? std::errc::is_a_directory : std::errc::invalid_argument);
  } else {
    return fd;
  }
  ::close(fd);
  return -1;
}

// Calls `use` with every block read from the descriptor until its end.
template <typename Use>
bool readBlocks(int fd, std::error_code& ec, Use&& use) {
  std::string buffer(65536, '\0');
  for (;;) {
    ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      ec = lastError();
      return false;
    }
    if (got == 0) return true;
    if (!use(std::string_view(buffer.data(), static_cast<size_t>(got)))) return false;
  }
}

}  // namespace

fs::path resolveLinkedTarget(const fs::path& target, std::error_code& ec) {
  ec.clear();
  fs::path current = target;
  for (int hop = 0; hop < kMostLinksFollowed; ++hop) {
    std::error_code statusError;
    if (!fs::is_symlink(fs::symlink_status(current, statusError))) return current;
    const fs::path next = fs::read_symlink(current, ec);
    if (ec) return target;
    current = next.is_absolute() ? next : current.parent_path() / next;
  }
  ec = std::make_error_code(std::errc::too_many_symbolic_link_levels);
  return target;
}

bool writeFileAtomically(const fs::path& target, std::string_view content, std::error_code& ec) {
  return replaceThroughTemporary(target, targetMode(target), ec,
                                 [&](int fd, std::error_code& error) { return writeAllBytes(fd, content, error); });
}

bool readFileBlocks(const fs::path& path, const std::function<bool(std::string_view block)>& use, std::error_code& ec) {
  ec.clear();
  FileDescriptor file(openRegularFile(path, ec));
  if (!file.valid()) return false;
  return readBlocks(file.get(), ec, use);
}

bool readWholeFile(const fs::path& path, std::string& content, std::error_code& ec) {
  content.clear();
  return readFileBlocks(
      path,
      [&](std::string_view block) {
        content.append(block);
        return true;
      },
      ec);
}

bool copyFileToDescriptor(const fs::path& source, int fd, std::error_code& ec) {
  ec.clear();
  FileDescriptor file(openRegularFile(source, ec));
  if (!file.valid()) return false;
  return readBlocks(file.get(), ec, [&](std::string_view block) { return writeAllBytes(fd, block, ec); });
}

bool copyFileAtomically(const fs::path& source, const fs::path& target, mode_t mode, std::error_code& ec) {
  ec.clear();
  // Opened before the temporary file exists, so a missing source leaves nothing behind.
  FileDescriptor file(openRegularFile(source, ec));
  if (!file.valid()) return false;
  return replaceThroughTemporary(target, mode, ec, [&](int fd, std::error_code& error) {
    return readBlocks(file.get(), error, [&](std::string_view block) { return writeAllBytes(fd, block, error); });
  });
}

bool copyFileIntoFolder(const fs::path& source, const HeldFolder& folder, const std::string& name, mode_t mode,
                        const TemporaryCreated& created, std::error_code& ec) {
  ec.clear();
  FileDescriptor file(openRegularFile(source, ec));
  if (!file.valid()) return false;
  return copyFileIntoFolder(file.get(), folder, name, mode, created, ec);
}

bool copyFileIntoFolder(int sourceFd, const HeldFolder& folder, const std::string& name, mode_t mode,
                        const TemporaryCreated& created, std::error_code& ec) {
  ec.clear();
  if (::lseek(sourceFd, 0, SEEK_SET) != 0) {
    ec = lastError();
    return false;
  }
  return replaceInFolder(folder, name, mode, created, ec, [&](int fd, std::error_code& error) {
    return readBlocks(sourceFd, error, [&](std::string_view block) { return writeAllBytes(fd, block, error); });
  });
}

bool copyFileAtomically(const fs::path& source, const fs::path& target, std::error_code& ec) {
  return copyFileAtomically(source, target, targetMode(target), ec);
}

}  // namespace platform
