#include "platform/AtomicFile.h"

#include "platform/FileDescriptor.h"
#include "platform/TemporaryFile.h"

#include <cerrno>
#include <charconv>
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

}  // namespace

bool writeFileAtomically(const fs::path& target, std::string_view content, std::error_code& ec) {
  ec.clear();
  fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  TemporaryFile temp(folder, "." + target.filename().string().substr(0, kNameKeptInTemporary) + ".", ".tmp");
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
  // Non-blocking, so that a FIFO in the file's place is refused instead of waiting for a writer.
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!file.valid()) {
    ec = lastError();
    return false;
  }
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) {
    ec = lastError();
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    ec = std::make_error_code(S_ISDIR(info.st_mode) ? std::errc::is_a_directory : std::errc::invalid_argument);
    return false;
  }
  char buffer[65536];
  for (;;) {
    ssize_t got = ::read(file.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ec = lastError();
    if (got <= 0) break;
    content.append(buffer, static_cast<size_t>(got));
  }
  return !ec;
}

bool copyFileAtomically(const fs::path& source, const fs::path& target, std::error_code& ec) {
  std::string content;
  if (!readWholeFile(source, content, ec)) return false;
  return writeFileAtomically(target, content, ec);
}

}  // namespace platform
