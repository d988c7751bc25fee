/*
 * Creates uniquely named files and owns the open descriptor and the name until they are closed,
 * released or destroyed. A file made by path is removed by path; one made in a held folder is
 * created and unlinked relative to the descriptor kept in m_folder. An empty m_path means there is
 * no file to delete, which is how failed, moved-from and released objects pass through
 * removeFile().
 */
#include "platform/TemporaryFile.h"

#include "platform/HeldFolder.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace fs = std::filesystem;

TemporaryFile::TemporaryFile(const fs::path& folder, const std::string& prefix, const std::string& suffix) {
  std::string pattern = (folder / (prefix + "XXXXXX" + suffix)).string();
  // mkostemps writes the chosen name over the X's, so it needs a writable, terminated copy. For
  // the suffix ".db" it is told 3, the characters to skip after them.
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

namespace {

// As many names as mkostemps tries before it gives up.
constexpr int kNamesTried = 238328;

// Six letters or digits, the random part mkostemps gives.
std::string randomPart() {
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 generator{std::random_device{}()};
  // sizeof counts the terminating zero: 63 bytes for 62 characters, so the highest index is 61.
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  std::string part(6, 'X');
  for (char& letter : part) letter = kLetters[pick(generator)];
  return part;
}

}  // namespace

// Keeps its own duplicate of the folder's descriptor, so the file can still be unlinked after the
// HeldFolder is gone.
TemporaryFile::TemporaryFile(const HeldFolder& folder, const std::string& prefix, const std::string& suffix)
    : m_folder(::fcntl(folder.descriptor(), F_DUPFD_CLOEXEC, 0)) {
  if (!m_folder.valid()) {
    m_error = std::error_code(errno, std::generic_category());
    return;
  }
  for (int tried = 0; tried < kNamesTried; ++tried) {
    const std::string name = prefix + randomPart() + suffix;
    const int fd =
        ::openat(m_folder.get(), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd >= 0) {
      m_fd = fd;
      m_path = folder.path() / name;
      return;
    }
    // Only a name already taken is worth another try with a new one.
    if (errno != EEXIST) break;
  }
  // errno is read before the folder is closed, since closing could change it.
  m_error = std::error_code(errno, std::generic_category());
  m_folder.close();
}

TemporaryFile::~TemporaryFile() { removeFile(); }

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept
    : m_path(std::move(other.m_path)), m_fd(other.m_fd), m_folder(std::move(other.m_folder)), m_error(other.m_error) {
  // A moved-from path has no guaranteed value; left unclear, the source could delete the file.
  other.m_path.clear();
  other.m_fd = -1;
}

TemporaryFile& TemporaryFile::operator=(TemporaryFile&& other) noexcept {
  if (this != &other) {
    removeFile();
    m_path = std::move(other.m_path);
    m_fd = other.m_fd;
    m_folder = std::move(other.m_folder);
    m_error = other.m_error;
    other.m_path.clear();
    other.m_fd = -1;
  }
  return *this;
}

bool TemporaryFile::close() {
  if (m_fd < 0) return true;
  int result = ::close(m_fd);
  // Forgotten even when the close failed: Linux has freed the number by then, and a second close
  // could hit another thread's file.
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
  m_folder.close();
  return kept;
}

void TemporaryFile::removeFile() {
  close();
  if (!m_path.empty()) {
    std::error_code ignored;
    if (m_folder.valid()) {
      ::unlinkat(m_folder.get(), name().c_str(), 0);
    } else {
      fs::remove(m_path, ignored);
    }
    m_path.clear();
  }
  m_folder.close();
}

fs::path temporaryFolder() {
  const char* tmp = std::getenv("TMPDIR");
  // A relative TMPDIR such as "work" is passed over, like an empty one.
  if (tmp != nullptr && *tmp == '/') return fs::path(tmp);
  return fs::path("/tmp");
}

}  // namespace platform
