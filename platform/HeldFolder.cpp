/*
 * Opens folders as descriptors and reaches further folders from a held one instead of looking up
 * its path again. openBeneath lets the kernel resolve links within the held folder,
 * openWithoutLinks goes one component at a time and refuses links, and parent goes up through
 * "..". Each hands its new descriptor to the private constructor, which reads device and inode and
 * reports failure when it cannot. System call errors travel in errno until lastError copies them
 * into ec, so no call that may change errno belongs in between.
 */
#include "platform/HeldFolder.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

namespace fs = std::filesystem;

namespace {

std::error_code lastError() { return std::error_code(errno, std::generic_category()); }

// O_DIRECTORY makes anything but a folder fail at the open itself; O_CLOEXEC keeps the descriptor
// out of programs started by exec.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// Every component opened on its own in the one before it, a link among them refused;
// with `create`, a missing one is made there first.
int openEachComponent(int base, const fs::path& relative, bool create = false) {
  // Works on a duplicate, so the loop can replace current at each step while the caller's base
  // stays open.
  FileDescriptor current(::fcntl(base, F_DUPFD_CLOEXEC, 0));
  for (const fs::path& part : relative) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      errno = EXDEV;
      return -1;
    }
    FileDescriptor next(::openat(current.get(), part.c_str(), kFolderFlags | O_NOFOLLOW));
    if (!next.valid() && errno == ENOENT && create) {
      // EEXIST is no failure: another process may have made the folder since the open above. The
      // second open decides whether it is usable.
      if (::mkdirat(current.get(), part.c_str(), 0777) != 0 && errno != EEXIST) return -1;
      next = FileDescriptor(::openat(current.get(), part.c_str(), kFolderFlags | O_NOFOLLOW));
    }
    if (!next.valid()) return -1;
    current = std::move(next);
  }
  return ::fcntl(current.get(), F_DUPFD_CLOEXEC, 0);
}

int openFolderBeneath(int base, const fs::path& relative) {
  const std::string text = relative.empty() ? std::string(".") : relative.string();
  // Zeroed first, since openat2 rejects a call whose mode is set without a creating flag.
  open_how how{};
  how.flags = kFolderFlags;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  const long fd = ::syscall(SYS_openat2, base, text.c_str(), &how, sizeof how);
  if (fd >= 0 || errno != ENOSYS) return static_cast<int>(fd);
  // Without openat2 (kernels before 5.6) links cannot be followed safely beneath a folder.
  return openEachComponent(base, relative);
}

}  // namespace

std::optional<FileIdentity> identityOf(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return std::nullopt;
  return FileIdentity{status.st_dev, status.st_ino};
}

HeldFolder::HeldFolder(FileDescriptor fd, fs::path path, std::error_code& ec)
    : m_fd(std::move(fd)), m_path(std::move(path)) {
  const std::optional<FileIdentity> identity = m_fd.valid() ? identityOf(m_fd.get()) : std::nullopt;
  if (!identity) {
    // Taken before the close below, which may change errno. For an invalid descriptor this is the
    // error of the call that failed to make it.
    ec = lastError();
    m_fd.close();
    return;
  }
  ec.clear();
  m_identity = *identity;
}

HeldFolder HeldFolder::open(const fs::path& path, std::error_code& ec) {
  FileDescriptor fd(::open(path.c_str(), kFolderFlags));
  if (!fd.valid()) {
    ec = lastError();
    return {};
  }
  return HeldFolder(std::move(fd), path, ec);
}

HeldFolder HeldFolder::openBeneath(const fs::path& relative, bool create, std::error_code& ec) const {
  if (!valid()) {
    ec = std::make_error_code(std::errc::bad_file_descriptor);
    return {};
  }
  // Folder by folder, so a missing one is made inside the one held before it.
  FileDescriptor current(::fcntl(m_fd.get(), F_DUPFD_CLOEXEC, 0));
  fs::path reached;
  for (const fs::path& part : relative.lexically_normal()) {
    if (part.empty() || part == ".") continue;
    reached /= part;
    // Resolved from the held folder each time, not from current: for "a/b" first "a", then "a/b".
    // A link in b to "../c" may thus still lead to c beneath the held folder, where resolving from
    // current would refuse it.
    FileDescriptor next(openFolderBeneath(m_fd.get(), reached));
    if (!next.valid() && errno == ENOENT && create && part != "..") {
      // A dangling link also arrives here with ENOENT; mkdirat then gives EEXIST, and the second
      // open fails and reports the error.
      if (::mkdirat(current.get(), part.c_str(), 0777) != 0 && errno != EEXIST) {
        ec = lastError();
        return {};
      }
      next = FileDescriptor(openFolderBeneath(m_fd.get(), reached));
    }
    if (!next.valid()) {
      ec = lastError();
      return {};
    }
    current = std::move(next);
  }
  return HeldFolder(std::move(current), m_path / reached, ec);
}

HeldFolder HeldFolder::openWithoutLinks(const fs::path& relative, bool create, std::error_code& ec) const {
  if (!valid()) {
    ec = std::make_error_code(std::errc::bad_file_descriptor);
    return {};
  }
  FileDescriptor fd(openEachComponent(m_fd.get(), relative, create));
  if (!fd.valid()) {
    ec = lastError();
    return {};
  }
  return HeldFolder(std::move(fd), m_path / relative, ec);
}

HeldFolder HeldFolder::parent(std::error_code& ec) const {
  if (!valid()) {
    ec = std::make_error_code(std::errc::bad_file_descriptor);
    return {};
  }
  FileDescriptor fd(::openat(m_fd.get(), "..", kFolderFlags));
  if (!fd.valid()) {
    ec = lastError();
    return {};
  }
  // The path is shortened as text only, so after a link it may name another folder than the one
  // opened.
  return HeldFolder(std::move(fd), m_path.parent_path(), ec);
}

}  // namespace platform
