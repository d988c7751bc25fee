/*
 * Checks a downloaded file list against its detached Ed25519 signature and the product's public
 * key. The checks run from key to signature to list, and the first failure sets the error text and
 * returns false. Both files are read under a size limit.
 */
#include "updater/FileListSignature.h"

#include "platform/AtomicFile.h"
#include "platform/Ed25519Signature.h"
#include "updater/CFileListReader.h"

namespace updater {

namespace fs = std::filesystem;

namespace {

// The size is tested before reading, so an oversized file is not loaded, and again afterwards,
// because the file may have grown in between.
bool readBounded(const fs::path& path, std::uintmax_t limit, std::string& content) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  return !ec && size <= limit && platform::readWholeFile(path, content, ec) && content.size() <= limit;
}

}  // namespace

// For example, `list.xml` gives `list.xml.sig`.
std::string signatureUrl(const std::string& listUrl) { return listUrl + ".sig"; }

bool verifyFileListSignature(const fs::path& list, const fs::path& signature, const std::string& publicKey,
                             std::string& error) {
  const auto key = platform::parseEd25519PublicKey(publicKey);
  if (!key) {
    error = "The product's public key is not a valid Ed25519 key.";
    return false;
  }
  std::string signatureFile;
  std::string listBytes;
  if (!readBounded(signature, kMaxSignatureBytes, signatureFile)) {
    error = "The signature of the file list could not be read.";
    return false;
  }
  const auto signatureBytes = platform::parseEd25519Signature(signatureFile);
  if (!signatureBytes) {
    error = "The signature of the file list is malformed.";
    return false;
  }
  if (!readBounded(list, CFileListReader::kMaxListBytes, listBytes)) {
    error = "The file list could not be read.";
    return false;
  }
  // The signature covers the list's exact bytes, so even a changed line ending makes it fail.
  if (!platform::verifyEd25519(*key, *signatureBytes, listBytes)) {
    error = "The signature of the file list does not match the list: it is not used.";
    return false;
  }
  error.clear();
  return true;
}

}  // namespace updater
