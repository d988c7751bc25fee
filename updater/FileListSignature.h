#pragma once
// Authenticated file lists: a product that carries a public key accepts its list only
// with a detached Ed25519 signature of the list's exact bytes, published beside it as
// "<list address>.sig" (raw 64 bytes or base64). The key is base64 of the raw 32-byte
// key or a PEM public key.

#include <cstdint>
#include <filesystem>
#include <string>

namespace updater {

// Signature files are 64 bytes, or a little more as base64 text.
inline constexpr std::uintmax_t kMaxSignatureBytes = 4096;

// "<list address>.sig".
std::string signatureUrl(const std::string& listUrl);

// True when the signature file verifies the list file under the key. False, with
// `error` saying why for the user, when the key, the signature or the list cannot be
// read or is malformed, or the signature does not verify. Any thread.
bool verifyFileListSignature(const std::filesystem::path& list, const std::filesystem::path& signature,
                             const std::string& publicKey, std::string& error);

}  // namespace updater
