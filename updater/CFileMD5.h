#pragma once
// The MD5 digest of a file as file lists and the backup database carry it: 32
// lower-case hexadecimal digits, or "" for a file that is empty, not a regular file, or
// cannot be opened or read (never the digest of part of a file).

#include <chrono>
#include <filesystem>
#include <string>

class CFileMD5 {
 public:
  // A file that cannot be opened is tried again, as often as kOpenAttempts says, this
  // long apart (another program may hold it for a moment).
  static constexpr int kOpenAttempts = 4;
  static constexpr std::chrono::milliseconds kOpenRetryDelay{2000};

  explicit CFileMD5(std::chrono::milliseconds retryDelay = kOpenRetryDelay) : m_retryDelay(retryDelay) {}

  // Computes the digest into the object and returns it. Any thread; one object per thread.
  std::string GetMD5String(const std::filesystem::path& path);
  // The same for the file open on `fd`, from its start whatever its position; no retries.
  std::string GetMD5StringOf(int fd);

 private:
  void Compute(const std::filesystem::path& path);
  void ComputeOf(int fd);

  std::string m_digest;
  std::chrono::milliseconds m_retryDelay;
};
