#pragma once
// An exclusive lock on a file (flock), so that one process at a time does a job, whoever
// runs it and from whichever login. It is held while the object lives and released by the
// kernel when the process ends, however it ends: a killed holder never leaves a stale
// lock. The file itself stays; it is never removed, so every process locks the same one.
// Not inherited by started programs.

#include "platform/FileDescriptor.h"

#include <filesystem>
#include <optional>
#include <system_error>

namespace platform {

class FileLock {
 public:
  enum class State {
    Held,   // this object holds the lock
    Busy,   // another open file holds it: another process, or another FileLock of this one
    Failed  // the file could not be opened or locked; the error code says why
  };

  explicit FileLock(std::filesystem::path path) : m_path(std::move(path)) {}

  // Takes the lock without waiting; creates the file when it is missing (never through a
  // symbolic link). Calling it again while held answers Held.
  State tryLock(std::error_code& ec);
  const std::filesystem::path& path() const { return m_path; }

 private:
  std::filesystem::path m_path;
  std::optional<FileDescriptor> m_file;  // open while held
};

}  // namespace platform
