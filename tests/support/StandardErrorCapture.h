#pragma once
// What this process writes to standard error while the object lives: descriptor 2 goes to
// a scratch file and comes back at the end, for code that reports its endings there.

#include <cstdio>
#include <string>
#include <unistd.h>

namespace qvtest {

class StandardErrorCapture {
 public:
  StandardErrorCapture() : m_file(std::tmpfile()) {
    std::fflush(stderr);
    m_saved = ::dup(STDERR_FILENO);
    if (m_file != nullptr) ::dup2(::fileno(m_file), STDERR_FILENO);
  }
  ~StandardErrorCapture() {
    std::fflush(stderr);
    if (m_saved >= 0) {
      ::dup2(m_saved, STDERR_FILENO);
      ::close(m_saved);
    }
    if (m_file != nullptr) std::fclose(m_file);
  }
  StandardErrorCapture(const StandardErrorCapture&) = delete;
  StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

  // Everything written so far.
  std::string text() const {
    std::fflush(stderr);
    std::string all;
    if (m_file == nullptr) return all;
    char buffer[4096];
    for (off_t offset = 0;;) {
      const ssize_t got = ::pread(::fileno(m_file), buffer, sizeof buffer, offset);
      if (got <= 0) break;
      all.append(buffer, static_cast<std::size_t>(got));
      offset += got;
    }
    return all;
  }

 private:
  std::FILE* m_file;
  int m_saved = -1;
};

}  // namespace qvtest
