#include "updater/FileTimeText.h"

#include "platform/FileDescriptor.h"

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

namespace updater {

FileTimeText fileTimeText(const std::filesystem::path& path) {
  // Non-blocking, so a FIFO put in the file's place cannot hold the run.
  platform::FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat info {};
  if (!file.valid() || ::fstat(file.get(), &info) != 0) return {};
  std::tm local{};
  if (!::localtime_r(&info.st_mtime, &local)) return {};
  const auto number = [](long value) { return std::to_string(value); };
  return {number(local.tm_year + 1900L) + "-" + number(local.tm_mon + 1L) + "-" + number(local.tm_mday),
          number(local.tm_hour) + ":" + number(local.tm_min) + ":" + number(local.tm_sec)};
}

}  // namespace updater
