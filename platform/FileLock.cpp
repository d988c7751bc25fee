#include "platform/FileLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>

namespace platform {

FileLock::State FileLock::tryLock(std::error_code& ec) {
  ec.clear();
  if (m_file) return State::Held;
  // Read access is enough to lock, so another user who may read the file can lock it too.
  m_file.emplace(::open(m_path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644));
  if (!m_file->valid()) {
    ec.assign(errno, std::generic_category());
    m_file.reset();
    return State::Failed;
  }
  int result;
  do {
    result = ::flock(m_file->get(), LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result == 0) return State::Held;
  const int error = errno;
  m_file.reset();
  if (error == EWOULDBLOCK) return State::Busy;
  ec.assign(error, std::generic_category());
  return State::Failed;
}

}  // namespace platform
