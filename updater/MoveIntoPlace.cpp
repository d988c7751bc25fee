#include "updater/MoveIntoPlace.h"

#include "platform/AtomicFile.h"
#include "platform/FileDescriptor.h"
#include "updater/StaleTemporaries.h"

#include <cerrno>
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

bool moveIntoPlace(const fs::path& file, const fs::path& target, mode_t mode, const fs::path& temporaryRecord,
                   std::error_code& ec) {
  ec.clear();
  const fs::path destination = platform::resolveLinkedTarget(target, ec);
  if (ec || !prepare(file, mode, ec)) return false;
  fs::rename(file, destination, ec);
  if (!ec) return true;
  if (ec != std::errc::cross_device_link) return false;
  // Made where the copy ends: beside the file at the end of the target's links. A record
  // that cannot be written does not stop the copy; only a kill during it then leaves the
  // temporary behind.
  const auto record = [&](const fs::path& temporary) { recordTemporary(temporaryRecord, temporary); };
  if (!platform::copyFileAtomically(file, target, mode, record, ec)) return false;
  fs::remove(file, ec);
  ec.clear();
  return true;
}

}  // namespace updater
