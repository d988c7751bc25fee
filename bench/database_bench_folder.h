#pragma once
// A scratch folder for one benchmark run, removed when the run ends.

#include "platform/TemporaryFile.h"

#include <filesystem>
#include <string>
#include <unistd.h>

class BenchFolder {
 public:
  explicit BenchFolder(const std::string& name)
      : m_path(platform::temporaryFolder() / (name + "-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(m_path);
    std::filesystem::create_directories(m_path);
  }
  ~BenchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  const std::filesystem::path& path() const { return m_path; }

 private:
  std::filesystem::path m_path;
};
