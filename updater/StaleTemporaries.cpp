#include "updater/StaleTemporaries.h"

#include "platform/AtomicFile.h"
#include "platform/FileDescriptor.h"

#include <fcntl.h>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace updater {

namespace {

// One entry is "<device> <inode> <absolute path>", ended by a zero byte, the one byte no
// path holds.
constexpr char kEnd = '\0';

// ".<target's name>.XXXXXX.tmp", as the atomic writer names its temporaries.
bool hasTemporaryForm(const fs::path& path) {
  const std::string name = path.filename().string();
  const std::string_view suffix = ".tmp";
  return name.size() > 1 + suffix.size() && name.front() == '.' &&
         name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

struct FileIdentity {
  unsigned long long device = 0;
  unsigned long long inode = 0;
  bool operator==(const FileIdentity& other) const { return device == other.device && inode == other.inode; }
};

// The identity of the regular file at `path` itself (a link is not followed); nothing
// for anything else.
std::optional<FileIdentity> regularFileIdentity(const fs::path& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return FileIdentity{static_cast<unsigned long long>(status.st_dev), static_cast<unsigned long long>(status.st_ino)};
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
    recorded.identity.device = std::stoull(entry.substr(0, firstSpace), &used);
    if (used != firstSpace) return std::nullopt;
    recorded.identity.inode = std::stoull(entry.substr(firstSpace + 1, secondSpace - firstSpace - 1), &used);
    if (used != secondSpace - firstSpace - 1) return std::nullopt;
  } catch (const std::exception&) {
    return std::nullopt;
  }
  recorded.path = entry.substr(secondSpace + 1);
  return recorded;
}

bool isTheRecordedFile(const RecordedTemporary& recorded) {
  if (!recorded.path.is_absolute() || !hasTemporaryForm(recorded.path)) return false;
  const std::optional<FileIdentity> now = regularFileIdentity(recorded.path);
  return now && *now == recorded.identity;
}

}  // namespace

bool recordTemporary(const fs::path& record, const fs::path& temporary) {
  std::error_code ec;
  const fs::path path = fs::absolute(temporary, ec);
  const std::optional<FileIdentity> identity = regularFileIdentity(path);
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
    if (recorded && isTheRecordedFile(*recorded)) fs::remove(recorded->path, ec);
  }
  fs::remove(record, ec);
}

}  // namespace updater
