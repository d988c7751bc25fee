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
bool prepare(const fs::path& file, mode_t mode, std::error_code& ec) {
  platform::FileDescriptor descriptor(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (descriptor.get() < 0 || ::fchmod(descriptor.get(), mode) != 0 || ::fsync(descriptor.get()) != 0) {
    ec = lastError();
    return false;
  }
  return true;
}

}  // namespace

bool moveIntoPlace(const fs::path& file, const platform::HeldFolder& folder, const std::string& name, mode_t mode,
                   const fs::path& temporaryRecord, std::error_code& ec) {
  ec.clear();
  if (!prepare(file, mode, ec)) return false;
  if (::renameat(AT_FDCWD, file.c_str(), folder.descriptor(), name.c_str()) == 0) return true;
  ec = lastError();
  if (ec != std::errc::cross_device_link) return false;
  // A record that cannot be written does not stop the copy; only a kill during it then
  // leaves the temporary behind.
  const auto record = [&](const fs::path& temporary, int descriptor) {
    recordTemporary(temporaryRecord, temporary, descriptor);
  };
  if (!platform::copyFileIntoFolder(file, folder, name, mode, record, ec)) return false;
  fs::remove(file, ec);
  ec.clear();
  return true;
}

}  // namespace updater
