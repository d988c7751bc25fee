#pragma once
// The 64-bit size of a file: 0 for a file that cannot be opened or is not a regular file.
// Any thread; one object per thread.

#include <cstdint>
#include <filesystem>
#include <string>

class CFileSize {
 public:
  void Read(const std::filesystem::path& path);
  std::int64_t GetSize() const { return m_size; }
  // Read, then the size as plain decimal text ("5368709120").
  std::string GetSizeString(const std::filesystem::path& path);

 private:
  std::int64_t m_size = 0;
};
