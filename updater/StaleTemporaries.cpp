#include "updater/StaleTemporaries.h"

#include "platform/AtomicFile.h"
#include "platform/FileDescriptor.h"
#include "platform/HeldFolder.h"

#include <fcntl.h>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace updater {

namespace {

using platform::FileIdentity;

// One entry is "<device> <inode> <absolute path>", ended by a zero byte, the one byte no
// path holds.
constexpr char kEnd = '\0';

// The random part of a temporary's name: six letters or digits.
constexpr std::size_t kRandomLength = 6;

bool isLetterOrDigit(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// Exactly ".<target's name>.XXXXXX.tmp", as the atomic writer names its temporaries: a
// name of at least one character, a dot, six letters or digits, the suffix.
bool hasTemporaryForm(const std::string& name) {
  const std::string_view suffix = ".tmp";
  if (name.size() < 1 + 1 + 1 + kRandomLength + suffix.size() || name.front() != '.' ||
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
    return false;
  const std::size_t random = name.size() - suffix.size() - kRandomLength;
  if (name[random - 1] != '.') return false;
  for (std::size_t at = random; at < random + kRandomLength; ++at)
    if (!isLetterOrDigit(name[at])) return false;
  return true;
}

// The identity of the open regular file; nothing for anything else.
std::optional<FileIdentity> regularFileIdentity(int descriptor) {
  struct stat status {};
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return FileIdentity{status.st_dev, status.st_ino};
}

struct RecordedTemporary {
  FileIdentity identity;
  fs::path path;
};

// One entry of the record; nothing when it is not of the form recordTemporary writes.
std::optional<RecordedTemporary> parseEntry(const std::string& entry) {
  const std::size_t firstSpace = entry.find(' ');
  const std::size_t secondSpace = firstSpace == std::string::npos ? firstSpace : entry.find(' ', firstSpace + 1);
  if (secondSpace == std::string::npos) return std::nullopt;
  RecordedTemporary recorded;
  try {
    std::size_t used = 0;
    recorded.identity.device = static_cast<dev_t>(std::stoull(entry.substr(0, firstSpace), &used));
    if (used != firstSpace) return std::nullopt;
    recorded.identity.inode =
        static_cast<ino_t>(std::stoull(entry.substr(firstSpace + 1, secondSpace - firstSpace - 1), &used));
    if (used != secondSpace - firstSpace - 1) return std::nullopt;
  } catch (const std::exception&) {
    return std::nullopt;
  }
  recorded.path = entry.substr(secondSpace + 1);
  return recorded;
}

// Removes the recorded temporary when it is still the file the updater made: looked at
// and removed in its folder held open, the file itself opened without following a link.
void removeIfTheRecordedFile(const RecordedTemporary& recorded) {
  const std::string name = recorded.path.filename().string();
  if (!recorded.path.is_absolute() || !hasTemporaryForm(name)) return;
  std::error_code ec;
  const platform::HeldFolder folder = platform::HeldFolder::open(recorded.path.parent_path(), ec);
  if (!folder.valid()) return;
  // Non-blocking, so that a FIFO put there is not waited on.
  const platform::FileDescriptor file(
      ::openat(folder.descriptor(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!file.valid()) return;
  const std::optional<FileIdentity> now = regularFileIdentity(file.get());
  if (now && *now == recorded.identity) ::unlinkat(folder.descriptor(), name.c_str(), 0);
}

}  // namespace

bool recordTemporary(const fs::path& record, const fs::path& temporary, int descriptor) {
  std::error_code ec;
  const fs::path path = fs::absolute(temporary, ec);
  const std::optional<FileIdentity> identity = regularFileIdentity(descriptor);
  if (ec || !identity) return false;
  platform::FileDescriptor file(::open(record.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!file.valid()) return false;
  // One write, so that records of several workers never interleave.
  const std::string line =
      std::to_string(identity->device) + ' ' + std::to_string(identity->inode) + ' ' + path.string() + kEnd;
  return platform::writeAllBytes(file.get(), line, ec) && ::fsync(file.get()) == 0;
}

void removeRecordedTemporaries(const fs::path& record) {
  std::string content;
  std::error_code ec;
  if (!platform::readWholeFile(record, content, ec)) return;
  std::size_t start = 0;
  for (std::size_t end = content.find(kEnd); end != std::string::npos;
       start = end + 1, end = content.find(kEnd, start)) {
    const std::optional<RecordedTemporary> recorded = parseEntry(content.substr(start, end - start));
    if (recorded) removeIfTheRecordedFile(*recorded);
  }
  fs::remove(record, ec);
}

}  // namespace updater
