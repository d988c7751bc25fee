#include "updater/MoveIntoPlace.h"

#include "platform/AtomicFile.h"
#include "platform/FileDescriptor.h"
#include "updater/StaleTemporaries.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace updater {

namespace {

std::error_code lastError() { return std::error_code(errno, std::generic_category()); }

// Gives the file its mode and flushes it, so that the rename never publishes a file whose
// content is still only in memory.
bool prepare(int file, mode_t mode, std::error_code& ec) {
  if (::fchmod(file, mode) != 0 || ::fsync(file) != 0) {
    ec = lastError();
    return false;
  }
  return true;
}

}  // namespace

bool moveIntoPlace(DownloadTarget& file, const platform::HeldFolder& folder, const std::string& name, mode_t mode,
                   const fs::path& temporaryRecord, std::error_code& ec) {
  ec.clear();
  if (!prepare(file.descriptor(), mode, ec)) return false;
  if (::renameat(file.folder().descriptor(), file.name().c_str(), folder.descriptor(), name.c_str()) == 0) {
    file.release();
    return true;
  }
  ec = lastError();
  if (ec != std::errc::cross_device_link) return false;
  // A record that cannot be written does not stop the copy; only a kill during it then
  // leaves the temporary behind.
  const auto record = [&](const fs::path& temporary, int descriptor) {
    recordTemporary(temporaryRecord, temporary, descriptor);
  };
  // The copy's source is left to `file`, which removes it when it goes.
  return platform::copyFileIntoFolder(file.descriptor(), folder, name, mode, record, ec);
}

}  // namespace updater
