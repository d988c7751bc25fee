#pragma once
// Small helpers that are safe inside a signal handler and in a child forked from one:
// plain system calls on caller-provided memory, no allocation, no locks, no stdio.

#include <cstddef>
#include <cstdint>

namespace faultcap {

std::size_t textLength(const char* text);

// Writes all of `data`, retrying after interruptions; false on any other failure.
bool writeAll(int fd, const void* data, std::size_t size);
// As writeAll, at `offset` in the file, leaving the file offset where it was.
bool writeAllAt(int fd, const void* data, std::size_t size, std::uint64_t offset);

// Makes the folder `path` names and the missing folders above it, for the user alone.
// `path` is changed while this runs and is as it was afterwards. Failures are left to the
// caller's use of the folder to find.
void makeFolders(char* path);

// Appends the decimal digits of `value` at `out` and returns the end (not terminated).
char* appendDecimal(char* out, std::uint64_t value);

// Fills `out` with random bytes from the kernel, or with a mix of clock and ids when the
// kernel has none to give without waiting.
void randomBytes(std::uint8_t* out, std::size_t size);

// Writes a random version-4 UUID as 36 lowercase characters (no terminator).
void writeUuidText(char* out);

std::int64_t monotonicMilliseconds();
void sleepMilliseconds(int milliseconds);

// UTF-8 to UTF-16 code units; an invalid byte becomes U+FFFD. Stops when `capacity`
// units are used. Returns the number of units written.
std::size_t utf8ToUtf16(const char* text, std::size_t length, char16_t* out, std::size_t capacity);

}  // namespace faultcap
