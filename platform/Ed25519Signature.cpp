#include "platform/Ed25519Signature.h"

#include <memory>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <optional>
#include <vector>

namespace platform {

namespace {

constexpr std::size_t kKeyBytes = 32;
constexpr std::size_t kSignatureBytes = 64;
// Keys and signatures are short texts; anything longer is not one.
constexpr std::size_t kMaxTextBytes = 16 * 1024;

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

// Base64 text (white space ignored) decoded; nothing when it is not base64.
std::optional<std::string> decodeBase64(std::string_view text) {
  if (text.size() > kMaxTextBytes) return std::nullopt;
  std::string compact;
  for (char c : text) {
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') compact += c;
  }
  if (compact.empty() || compact.size() % 4 != 0) return std::nullopt;
  std::vector<unsigned char> out(compact.size() / 4 * 3);
  const int length = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(compact.data()),
                                     static_cast<int>(compact.size()));
  if (length < 0) return std::nullopt;
  // EVP_DecodeBlock counts the padding as decoded zero bytes.
  std::size_t size = static_cast<std::size_t>(length);
  if (compact.size() >= 1 && compact[compact.size() - 1] == '=') --size;
  if (compact.size() >= 2 && compact[compact.size() - 2] == '=') --size;
  return std::string(reinterpret_cast<const char*>(out.data()), size);
}

Key readKey(const std::string& text) {
  if (text.size() > kMaxTextBytes) return nullptr;
  if (text.find("-----BEGIN") != std::string::npos) {
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())));
    if (!bio) return nullptr;
    Key key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) return nullptr;
    return key;
  }
  const auto raw = decodeBase64(text);
  if (!raw || raw->size() != kKeyBytes) return nullptr;
  return Key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(raw->data()),
                                         raw->size()));
}

std::optional<std::string> readSignature(std::string_view bytes) {
  if (bytes.size() == kSignatureBytes) return std::string(bytes);
  auto decoded = decodeBase64(bytes);
  if (!decoded || decoded->size() != kSignatureBytes) return std::nullopt;
  return decoded;
}

}  // namespace

bool verifyEd25519Signature(std::string_view data, std::string_view signature, const std::string& publicKey) {
  const Key key = readKey(publicKey);
  const auto raw = readSignature(signature);
  if (!key || !raw) return false;
  std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
  if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
  // Ed25519 verifies in one shot only.
  return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(raw->data()), raw->size(),
                          reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1;
}

}  // namespace platform
