/*
 * Takes a file's size from its open descriptor, where 0 stands for failure too.
 */
#include "updater/CFileSize.h"

#include "platform/FileDescriptor.h"

#include <fcntl.h>
#include <sys/stat.h>

void CFileSize::Read(const std::filesystem::path& path) {
  m_size = 0;
  // Non-blocking, so that opening a FIFO returns at once and S_ISREG then refuses it.
  platform::FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat info {};
  if (file.valid() && ::fstat(file.get(), &info) == 0 && S_ISREG(info.st_mode))
    m_size = static_cast<std::int64_t>(info.st_size);
}

std::string CFileSize::GetSizeString(const std::filesystem::path& path) {
  Read(path);
  return std::to_string(m_size);  // integers print without locale separators
}
