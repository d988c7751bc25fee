#include "updater/StaleTemporaries.h"

#include "platform/AtomicFile.h"
#include "platform/FileDescriptor.h"

#include <fcntl.h>
#include <string>
#include <string_view>
#include <unistd.h>

namespace fs = std::filesystem;

namespace updater {

namespace {

// Paths end with a zero byte, the one byte no path holds.
constexpr char kEnd = '\0';

// ".<target's name>.XXXXXX.tmp", as the atomic writer names its temporaries.
bool hasTemporaryForm(const fs::path& path) {
  const std::string name = path.filename().string();
  const std::string_view suffix = ".tmp";
  return name.size() > 1 + suffix.size() && name.front() == '.' &&
         name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

bool recordTemporary(const fs::path& record, const fs::path& temporary) {
  platform::FileDescriptor file(::open(record.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!file.valid()) return false;
  // One write, so that records of several workers never interleave.
  const std::string line = fs::absolute(temporary).string() + kEnd;
  std::error_code ec;
  return platform::writeAllBytes(file.get(), line, ec) && ::fsync(file.get()) == 0;
}

void removeRecordedTemporaries(const fs::path& record) {
  std::string content;
  std::error_code ec;
  if (!platform::readWholeFile(record, content, ec)) return;
  std::size_t start = 0;
  for (std::size_t end = content.find(kEnd); end != std::string::npos;
       start = end + 1, end = content.find(kEnd, start)) {
    const fs::path temporary = content.substr(start, end - start);
    std::error_code statusError;
    if (!temporary.is_absolute() || !hasTemporaryForm(temporary) ||
        !fs::is_regular_file(fs::symlink_status(temporary, statusError)))
      continue;
    fs::remove(temporary, ec);
  }
  fs::remove(record, ec);
}

}  // namespace updater
