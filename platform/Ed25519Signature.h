#pragma once
// Checking a detached Ed25519 signature (OpenSSL) of a published file, with the key and
// signature in the forms the openssl tool writes them.

#include <string>
#include <string_view>

namespace platform {

// True only when `signature` is a valid Ed25519 signature of exactly `data` under
// `publicKey`. The key is base64 of the raw 32 bytes, or a PEM public key
// ("openssl pkey -pubout"); the signature is the raw 64 bytes, or their base64 text
// (white space allowed). Anything malformed is false.
bool verifyEd25519Signature(std::string_view data, std::string_view signature, const std::string& publicKey);

}  // namespace platform
