/*
 * Does its work with loops over caller-owned buffers: writing whole blocks, making folders,
 * formatting numbers and UUIDs, reading the clock and converting text. The functions keep no
 * changing state between calls. writeUuidText draws on randomBytes, and utf8ToUtf16 moves through
 * its input by the byte count that decodeUtf8 reports. Interrupted writes and random reads are
 * tried again, whereas an interrupted sleep simply ends early.
 */
#include "faultcap/SignalSafe.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace faultcap {

std::size_t textLength(const char* text) {
  std::size_t length = 0;
  while (text[length] != '\0') ++length;
  return length;
}

bool writeAll(int fd, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  while (size > 0) {
    const ssize_t written = ::write(fd, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    // A write that takes 0 bytes counts as a failure too; otherwise the loop could spin forever.
    if (written <= 0) return false;
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool writeAllAt(int fd, const void* data, std::size_t size, std::uint64_t offset) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  while (size > 0) {
    const ssize_t written = ::pwrite(fd, bytes, size, static_cast<off_t>(offset));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    size -= static_cast<std::size_t>(written);
    // The offset moves with the data, so the next round continues right after a partial write.
    offset += static_cast<std::uint64_t>(written);
  }
  return true;
}

void makeFolders(char* path) {
  // Starts at the second character so that the leading slash of an absolute path is not cut to an
  // empty name. "/a/b" makes "/a" inside the loop and "/a/b" after it.
  for (char* at = path + 1; *at != '\0'; ++at) {
    if (*at != '/') continue;
    *at = '\0';
    ::mkdir(path, 0700);
    *at = '/';
  }
  ::mkdir(path, 0700);
}

char* appendDecimal(char* out, std::uint64_t value) {
  // 20 digits hold the largest 64-bit value, 18446744073709551615. They come out lowest first and
  // are copied back in reverse; the do loop makes 0 yield one digit.
  char digits[20];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) *out++ = digits[--count];
  return out;
}

void randomBytes(std::uint8_t* out, std::size_t size) {
  std::size_t filled = 0;
  while (filled < size) {
    const ssize_t got = ::getrandom(out + filled, size - filled, GRND_NONBLOCK);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    filled += static_cast<std::size_t>(got);
  }
  if (filled == size) return;
  // No entropy yet (early boot): a unique enough name from the clock and the ids.
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  std::uint64_t state = static_cast<std::uint64_t>(now.tv_nsec) ^ (static_cast<std::uint64_t>(now.tv_sec) << 20) ^
                        (static_cast<std::uint64_t>(::getpid()) << 40) ^ static_cast<std::uint64_t>(::gettid());
  // Only the bytes the kernel did not supply are generated. Each takes the top byte of the state,
  // because the low bits of such a generator repeat after short periods.
  for (; filled < size; ++filled) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    out[filled] = static_cast<std::uint8_t>(state >> 56);
  }
}

void writeUuidText(char* out) {
  std::uint8_t bytes[16];
  randomBytes(bytes, sizeof bytes);
  // Sets the version digit to 4 and, below, the top two bits of byte 8 to binary 10: 0xff becomes
  // 0x4f and 0xbf.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | 0x40);
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80);
  static const char kHex[] = "0123456789abcdef";
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) *out++ = '-';
    *out++ = kHex[bytes[i] >> 4];
    *out++ = kHex[bytes[i] & 0x0f];
  }
}

// Counts from an arbitrary start, so only differences mean anything; setting the wall clock does
// not disturb them.
std::int64_t monotonicMilliseconds() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void sleepMilliseconds(int milliseconds) {
  timespec pause{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  ::nanosleep(&pause, nullptr);
}

namespace {

// Decodes one UTF-8 sequence at `text`; sets `used` to the bytes taken.
char32_t decodeUtf8(const unsigned char* text, std::size_t available, std::size_t& used) {
  const unsigned char lead = text[0];
  used = 1;
  int extra = 0;
  char32_t code = 0;
  if (lead < 0x80) return lead;
  if ((lead & 0xe0) == 0xc0) {
    extra = 1;
    code = lead & 0x1f;
  } else if ((lead & 0xf0) == 0xe0) {
    extra = 2;
    code = lead & 0x0f;
  } else if ((lead & 0xf8) == 0xf0) {
    extra = 3;
    code = lead & 0x07;
  } else {
    return 0xfffd;
  }
  // On each failure `used` is still 1, so the caller goes on at the very next byte and a broken
  // sequence cannot swallow a good character after it.
  if (static_cast<std::size_t>(extra) >= available) return 0xfffd;
  for (int i = 1; i <= extra; ++i) {
    if ((text[i] & 0xc0) != 0x80) return 0xfffd;
    code = (code << 6) | (text[i] & 0x3f);
  }
  static const char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
  // Refuses overlong forms, surrogates and values past the Unicode range. The bytes C0 80 decode
  // to 0, below the 0x80 that a two-byte form must reach, and so give U+FFFD.
  if (code < kSmallest[extra] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return 0xfffd;
  used = static_cast<std::size_t>(extra) + 1;
  return code;
}

}  // namespace

std::size_t utf8ToUtf16(const char* text, std::size_t length, char16_t* out, std::size_t capacity) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  std::size_t units = 0;
  std::size_t at = 0;
  while (at < length) {
    std::size_t used = 1;
    const char32_t code = decodeUtf8(bytes + at, length - at, used);
    at += used;
    if (code < 0x10000) {
      if (units + 1 > capacity) break;
      out[units++] = static_cast<char16_t>(code);
    } else {
      // A surrogate pair is written whole or not at all. U+1F600 leaves 0xf600 after the
      // subtraction, which splits into 0xd83d and 0xde00.
      if (units + 2 > capacity) break;
      out[units++] = static_cast<char16_t>(0xd800 + ((code - 0x10000) >> 10));
      out[units++] = static_cast<char16_t>(0xdc00 + ((code - 0x10000) & 0x3ff));
    }
  }
  return units;
}

}  // namespace faultcap
