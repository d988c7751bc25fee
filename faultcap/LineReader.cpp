/*
 * Splits a file into lines inside one fixed buffer, where the unread bytes lie between m_begin and
 * m_end. next() hands out pointers into that buffer, and refill() moves the unread rest to the
 * front before reading more, so a returned line holds only until the following call.
 */
#include "faultcap/LineReader.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace faultcap {

LineReader::LineReader(int fd, char* buffer, std::size_t capacity) : m_fd(fd), m_buffer(buffer), m_capacity(capacity) {}

bool LineReader::refill() {
  if (m_eof) return false;
  if (m_begin > 0) {
    std::memmove(m_buffer, m_buffer + m_begin, m_end - m_begin);
    m_end -= m_begin;
    m_begin = 0;
  }
  if (m_end + 1 >= m_capacity) return false;
  ssize_t got;
  do {
    // One byte stays free for the terminator of a last line without a newline.
    got = ::read(m_fd, m_buffer + m_end, m_capacity - 1 - m_end);
  } while (got < 0 && errno == EINTR);
  // A read error ends the file just as its real end does.
  if (got <= 0) {
    m_eof = true;
    return false;
  }
  m_end += static_cast<std::size_t>(got);
  return true;
}

bool LineReader::next(char*& line, std::size_t& length) {
  bool skipping = false;
  for (;;) {
    void* newline = std::memchr(m_buffer + m_begin, '\n', m_end - m_begin);
    if (newline != nullptr) {
      char* found = static_cast<char*>(newline);
      char* start = m_buffer + m_begin;
      m_begin = static_cast<std::size_t>(found - m_buffer) + 1;
      if (skipping) {
        skipping = false;
        continue;
      }
      *found = '\0';
      line = start;
      length = static_cast<std::size_t>(found - start);
      return true;
    }
    // With a capacity of 8 the buffer holds 7 bytes: a line of 6 characters and its newline fits,
    // one of 7 characters is skipped.
    if (m_begin == 0 && m_end + 1 >= m_capacity) {
      // A line longer than the buffer: drop what we have and skip to its end.
      m_end = 0;
      skipping = true;
    }
    if (!refill()) {
      if (m_eof && !skipping && m_end > m_begin) {
        // The last line without a newline.
        m_buffer[m_end] = '\0';
        line = m_buffer + m_begin;
        length = m_end - m_begin;
        m_begin = m_end;
        return true;
      }
      if (!m_eof) continue;
      return false;
    }
  }
}

}  // namespace faultcap
