#pragma once
// A scratch folder for one benchmark run, removed when the run ends.

#include "platform/TemporaryFile.h"

#include <filesystem>
#include <string>
#include <unistd.h>

class BenchFolder {
 public:
  explicit BenchFolder(const std::string& name)
      : path_(platform::temporaryFolder() / (name + "-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~BenchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};
