#pragma once
// MD5 digests (RFC 1321) over OpenSSL's EVP interface, written as 32 lower-case
// hexadecimal digits. Files are read in blocks through a descriptor, never mapped: a
// mapped file that shrinks under the reader would kill the process with SIGBUS.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The digest of everything from the descriptor's position to its end. Nothing when a
// read fails or the digest cannot be set up: never the digest of part of a file.
std::optional<std::string> md5HexOfDescriptor(int fd);

// The digest of the given bytes; nothing when the digest cannot be set up.
std::optional<std::string> md5HexOfBytes(std::string_view bytes);

}  // namespace platform
