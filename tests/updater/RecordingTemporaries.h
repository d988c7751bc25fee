#pragma once
// Records a file that already exists as the updater records its temporaries: by the
// identity of the file opened (a link is not followed, so a link is not recorded).

#include "platform/FileDescriptor.h"
#include "updater/StaleTemporaries.h"

#include <fcntl.h>
#include <filesystem>

namespace updatertest {

inline bool recordExistingTemporary(const std::filesystem::path& record, const std::filesystem::path& temporary) {
  const platform::FileDescriptor file(::open(temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  return updater::recordTemporary(record, temporary, file.get());
}

}  // namespace updatertest
