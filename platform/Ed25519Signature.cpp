/*
 * Turns key and signature files into raw bytes and checks Ed25519 signatures with OpenSSL. A key
 * may come as PEM or as base64 of its raw bytes, a signature as raw bytes or as base64 of them.
 * Both parsers return exactly the sizes that verifyEd25519 requires before it calls the library.
 * Unusable input gives nullopt from the parsers and false from the check.
 */
#include "platform/Ed25519Signature.h"

#include <memory>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace platform {

namespace {

struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct BioFree {
  void operator()(BIO* bio) const { BIO_free(bio); }
};
struct ContextFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Strict base64 (white space ignored); nothing for anything else.
std::optional<std::string> decodeBase64(std::string_view text) {
  std::string compact;
  for (char c : text)
    if (!isBlank(c)) compact.push_back(c);
  // Padded base64 comes in groups of four characters, so a text without its padding is refused
  // here.
  if (compact.empty() || compact.size() % 4 != 0) return std::nullopt;
  std::string decoded(compact.size() / 4 * 3, '\0');
  const int length =
      EVP_DecodeBlock(reinterpret_cast<unsigned char*>(decoded.data()),
                      reinterpret_cast<const unsigned char*>(compact.data()), static_cast<int>(compact.size()));
  if (length < 0) return std::nullopt;
  // The decoder counts the padding as bytes; they are not part of the data.
  std::size_t padding = 0;
  // A 32-byte key is 44 characters ending in one '=': the decoder reports 33 bytes, and a padding
  // of 1 brings that to 32.
  for (auto c = compact.rbegin(); c != compact.rend() && *c == '=' && padding < 2; ++c) ++padding;
  decoded.resize(static_cast<std::size_t>(length) - padding);
  return decoded;
}

std::optional<std::string> rawKeyOfPem(std::string_view text) {
  // The BIO reads the text in place, so the text must outlive it.
  std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())));
  if (!bio) return std::nullopt;
  Key key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
  // PEM can hold public keys of other algorithms, so the type is checked first.
  if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) return std::nullopt;
  std::string raw(kEd25519KeyBytes, '\0');
  std::size_t length = raw.size();
  if (EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char*>(raw.data()), &length) != 1 ||
      length != kEd25519KeyBytes)
    return std::nullopt;
  return raw;
}

}  // namespace

std::optional<std::string> parseEd25519PublicKey(std::string_view text) {
  if (text.find("-----BEGIN") != std::string_view::npos) return rawKeyOfPem(text);
  auto raw = decodeBase64(text);
  if (!raw || raw->size() != kEd25519KeyBytes) return std::nullopt;
  return raw;
}

std::optional<std::string> parseEd25519Signature(std::string_view file) {
  // Size alone tells the forms apart: a raw signature is 64 bytes, its base64 88 characters.
  if (file.size() == kEd25519SignatureBytes) return std::string(file);
  auto decoded = decodeBase64(file);
  if (!decoded || decoded->size() != kEd25519SignatureBytes) return std::nullopt;
  return decoded;
}

bool verifyEd25519(std::string_view rawPublicKey, std::string_view signature, std::string_view message) {
  if (rawPublicKey.size() != kEd25519KeyBytes || signature.size() != kEd25519SignatureBytes) return false;
  Key key(EVP_PKEY_new_raw_public_key(
      EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(rawPublicKey.data()), rawPublicKey.size()));
  std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
  if (!key || !context) return false;
  // Ed25519 verifies in one shot only: the update form of the interface refuses it.
  if (EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
  // Only 1 means a match; 0 and the error values both end as false.
  return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                          reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
}

}  // namespace platform
