#pragma once
// Temporary files made in one step with their final name and owner-only access,
// removed when the owning object goes away.

#include "platform/FileDescriptor.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace platform {

class HeldFolder;

class TemporaryFile {
 public:
  // Creates "<folder>/<prefix>XXXXXX<suffix>" with mode 0600. Check valid() afterwards.
  TemporaryFile(const std::filesystem::path& folder, const std::string& prefix, const std::string& suffix);
  // The same inside a held folder (HeldFolder.h): made and removed through its
  // descriptor, so it is always that folder's file; path() is the folder's path with the name.
  TemporaryFile(const HeldFolder& folder, const std::string& prefix, const std::string& suffix);
  ~TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  TemporaryFile(TemporaryFile&& other) noexcept;
  TemporaryFile& operator=(TemporaryFile&& other) noexcept;

  bool valid() const { return !m_path.empty(); }
  const std::filesystem::path& path() const { return m_path; }
  // The file's own name, as made in its folder.
  std::string name() const { return m_path.filename().string(); }
  const std::error_code& error() const { return m_error; }

  // The open descriptor (owned; closed by close() or the destructor), -1 once closed.
  int descriptor() const { return m_fd; }
  // Closes the descriptor; false when the close reported a write error.
  bool close();
  // Keeps the file on disk: the object forgets it.
  std::filesystem::path release();

 private:
  void removeFile();
  std::filesystem::path m_path;
  int m_fd = -1;
  FileDescriptor m_folder;  // the held folder it was made in; -1 when made by path
  std::error_code m_error;
};

// The system's folder for temporary files ($TMPDIR, else /tmp).
std::filesystem::path temporaryFolder();

}  // namespace platform
