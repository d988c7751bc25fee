#pragma once
// Ed25519 keys and detached signatures made with the openssl tool, as a publisher makes
// them for a file list (see the README). Needs tests/support/LoopbackServers.cpp.

#include "tests/support/LoopbackServers.h"

#include <filesystem>
#include <openssl/evp.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace qvtest {

struct SigningKey {
  std::filesystem::path privateKey;  // PEM, for signing
  std::string publicPem;             // "openssl pkey -pubout"
  std::string publicBase64;          // base64 of the raw 32 bytes
};

inline SigningKey makeSigningKey(const std::filesystem::path& folder, const std::string& name = "key") {
  SigningKey key{folder / (name + ".pem"), {}, {}};
  const auto publicPem = folder / (name + ".pub.pem");
  const auto publicDer = folder / (name + ".pub.der");
  if (!rfctest::runProgram({"openssl", "genpkey", "-algorithm", "ed25519", "-out", key.privateKey.string()}) ||
      !rfctest::runProgram(
          {"openssl", "pkey", "-in", key.privateKey.string(), "-pubout", "-out", publicPem.string()}) ||
      !rfctest::runProgram({"openssl", "pkey", "-in", key.privateKey.string(), "-pubout", "-outform", "DER", "-out",
                            publicDer.string()})) {
    throw std::runtime_error("openssl could not make an Ed25519 key");
  }
  key.publicPem = rfctest::readFile(publicPem);
  const std::string der = rfctest::readFile(publicDer);
  if (der.size() != 44) throw std::runtime_error("unexpected Ed25519 public key");
  std::vector<unsigned char> text(64);
  const int length = EVP_EncodeBlock(text.data(), reinterpret_cast<const unsigned char*>(der.data()) + 12, 32);
  key.publicBase64.assign(reinterpret_cast<const char*>(text.data()), static_cast<std::size_t>(length));
  return key;
}

// Signs `file` into `signature` (raw 64 bytes); with base64, also writes the wrapped
// base64 text of it to `signature` instead.
inline void signFile(const SigningKey& key, const std::filesystem::path& file, const std::filesystem::path& signature,
                     bool base64 = false) {
  const auto raw = base64 ? std::filesystem::path(signature.string() + ".raw") : signature;
  if (!rfctest::runProgram({"openssl", "pkeyutl", "-sign", "-inkey", key.privateKey.string(), "-rawin", "-in",
                            file.string(), "-out", raw.string()}) ||
      (base64 && !rfctest::runProgram({"openssl", "base64", "-in", raw.string(), "-out", signature.string()}))) {
    throw std::runtime_error("openssl could not sign");
  }
}

}  // namespace qvtest
