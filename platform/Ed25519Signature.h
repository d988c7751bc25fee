#pragma once
// Ed25519 signatures over OpenSSL: the public-key and signature formats a publisher
// makes with the openssl tool, and the one-shot verification Ed25519 requires.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

inline constexpr std::size_t kEd25519KeyBytes = 32;
inline constexpr std::size_t kEd25519SignatureBytes = 64;

// The 32 raw bytes of a public key given as text: base64 of the raw key, or a PEM
// public key of an Ed25519 key (as `openssl pkey -pubout` writes it). Nothing otherwise.
std::optional<std::string> parseEd25519PublicKey(std::string_view text);

// The 64 bytes of a detached signature file: exactly 64 bytes are the raw signature;
// anything else is base64 text (white space ignored) that must decode to 64 bytes.
std::optional<std::string> parseEd25519Signature(std::string_view file);

// True when `signature` is a valid signature of `message` under the raw public key.
bool verifyEd25519(std::string_view rawPublicKey, std::string_view signature, std::string_view message);

}  // namespace platform
