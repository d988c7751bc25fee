/*
 * Computes MD5 digests as hexadecimal text from a descriptor or from bytes in memory. Both entry
 * points take a context from startDigest, feed it and end in finishHex; a failure at any step
 * gives nullopt. The context is owned by a unique_ptr, so early returns free it too.
 */
#include "platform/Md5Digest.h"

#include <cerrno>
#include <memory>
#include <openssl/evp.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

constexpr std::size_t kReadBlock = 64 * 1024;

struct ContextFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using Context = std::unique_ptr<EVP_MD_CTX, ContextFree>;

Context startDigest() {
  Context context(EVP_MD_CTX_new());
  if (context && EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1) context.reset();
  return context;
}

// Ends the digest, so the context takes no more data afterwards.
std::optional<std::string> finishHex(EVP_MD_CTX* context) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context, digest, &length) != 1) return std::nullopt;
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    // High half first: the byte 0x3f becomes "3f". MD5's 16 bytes thus give 32 digits.
    hex.push_back(kDigits[digest[i] >> 4]);
    hex.push_back(kDigits[digest[i] & 0x0f]);
  }
  return hex;
}

}  // namespace

std::optional<std::string> md5HexOfDescriptor(int fd) {
  Context context = startDigest();
  if (!context) return std::nullopt;
  std::vector<unsigned char> block(kReadBlock);
  for (;;) {
    const ssize_t got = ::read(fd, block.data(), block.size());
    // A read interrupted by a signal before any data came is simply repeated; other errors give up
    // the digest.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    // Only the bytes just read are added, as a read may fill less than the block.
    if (EVP_DigestUpdate(context.get(), block.data(), static_cast<std::size_t>(got)) != 1) return std::nullopt;
  }
  return finishHex(context.get());
}

std::optional<std::string> md5HexOfBytes(std::string_view bytes) {
  Context context = startDigest();
  if (!context || EVP_DigestUpdate(context.get(), bytes.data(), bytes.size()) != 1) return std::nullopt;
  return finishHex(context.get());
}

}  // namespace platform
