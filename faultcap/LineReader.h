#pragma once
// Line-by-line reading of a file (such as /proc/<pid>/maps) in a signal handler: plain
// read() calls into memory the caller provides, nothing allocated.

#include <cstddef>

namespace faultcap {

// Reads a file a line at a time into a caller-provided buffer. A line longer than the
// buffer is skipped whole.
class LineReader {
 public:
  LineReader(int fd, char* buffer, std::size_t capacity);
  // The next line without its newline, terminated; false at the end of the file.
  bool next(char*& line, std::size_t& length);

 private:
  bool refill();

  int m_fd;
  char* m_buffer;
  std::size_t m_capacity;
  std::size_t m_begin = 0;
  std::size_t m_end = 0;
  bool m_eof = false;
};

}  // namespace faultcap
