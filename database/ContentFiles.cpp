/*
 * Reduces whole-file reads and writes to true or false, dropping the error code that says why one
 * failed.
 */
#include "database/ContentFiles.h"

#include "platform/AtomicFile.h"
#include "platform/FileDescriptor.h"

#include <fcntl.h>

namespace database {

bool readContentFile(const std::filesystem::path& path, std::string& bytes) {
  std::error_code ignored;
  return platform::readWholeFile(path, bytes, ignored);
}

bool writeContentFile(const std::filesystem::path& path, std::string_view bytes) {
  // With O_NONBLOCK, opening a FIFO that has no reader fails at once instead of hanging.
  platform::FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666));
  if (!file.valid()) return false;
  std::error_code ignored;
  bool written = platform::writeAllBytes(file.get(), bytes, ignored);
  // close() stands first so that it runs even after a failed write.
  return file.close() && written;
}

}  // namespace database
