// Signed file lists: keys and signatures made with the openssl tool, as a publisher makes them.

#include "updater/FileListSignature.h"

#include "tests/support/LoopbackServers.h"
#include "tests/support/TestEnvironment.h"

#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using rfctest::runProgram;

namespace {

// Each case starts from a fresh folder holding filelist.xml, an Ed25519 key pair (key.pem and
// key.pub) and the raw signature of the list. The cases then vary the key, the signature or the
// list against this matching set.
class FileListSignatureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_folder = qvtest::freshFolder();
    // The stream is a temporary, closed at the end of this statement, so the whole list is on disk
    // before openssl signs it.
    std::ofstream(m_folder / "filelist.xml") << "<update update=\"true\"><file name=\"a.dll\" hash=\"h\"/></update>\n";
    m_pemKey = makeKey("key");
    // With -rawin openssl takes the file as the message itself rather than as a ready digest. The
    // result is a bare 64-byte Ed25519 signature.
    ASSERT_TRUE(runProgram({"openssl", "pkeyutl", "-sign", "-inkey", (m_folder / "key.pem").string(), "-rawin", "-in",
                            (m_folder / "filelist.xml").string(), "-out", (m_folder / "filelist.xml.sig").string()}));
  }

  // A new key pair; answers the public key as PEM text.
  std::string makeKey(const std::string& name) {
    // The name keeps pairs apart: makeKey("other") leaves key.pem in place, which rawKeyBase64
    // reads.
    const fs::path pem = m_folder / (name + ".pem");
    // EXPECT rather than ASSERT, because gtest's fatal assertions work only in functions that
    // return void.
    EXPECT_TRUE(runProgram({"openssl", "genpkey", "-algorithm", "ed25519", "-out", pem.string()}));
    EXPECT_TRUE(
        runProgram({"openssl", "pkey", "-in", pem.string(), "-pubout", "-out", (m_folder / (name + ".pub")).string()}));
    return qvtest::readFile(m_folder / (name + ".pub"));
  }

  // The raw 32-byte public key as base64 (the last 32 bytes of its DER form).
  std::string rawKeyBase64() {
    const fs::path der = m_folder / "key.der";
    EXPECT_TRUE(runProgram({"openssl", "pkey", "-in", (m_folder / "key.pem").string(), "-pubout", "-outform", "DER",
                            "-out", der.string()}));
    const std::string bytes = qvtest::readFile(der);
    // The DER form of an Ed25519 public key is 44 bytes, a 12-byte header and then the key, so
    // this takes bytes 12 to 43.
    std::ofstream(m_folder / "raw.bin", std::ios::binary) << bytes.substr(bytes.size() - 32);
    // With -A the base64 comes out as one line.
    EXPECT_TRUE(runProgram(
        {"openssl", "base64", "-A", "-in", (m_folder / "raw.bin").string(), "-out", (m_folder / "raw.b64").string()}));
    return qvtest::readFile(m_folder / "raw.b64");
  }

  // Checks whatever filelist.xml holds at the time of the call, so a case can change the list and
  // call again.
  bool verify(const std::string& key, const fs::path& signature) {
    return updater::verifyFileListSignature(m_folder / "filelist.xml", signature, key, m_error);
  }

  fs::path m_folder;
  std::string m_pemKey;
  std::string m_error;
};

TEST_F(FileListSignatureTest, AcceptsRawAndBase64SignaturesUnderPemAndRawKeys) {
  EXPECT_EQ(updater::signatureUrl("https://example.org/app/filelist.xml"), "https://example.org/app/filelist.xml.sig");
  EXPECT_TRUE(verify(m_pemKey, m_folder / "filelist.xml.sig")) << m_error;
  EXPECT_TRUE(m_error.empty());
  // openssl base64 wraps its lines: white space is ignored.
  ASSERT_TRUE(runProgram({"openssl", "base64", "-in", (m_folder / "filelist.xml.sig").string(), "-out",
                          (m_folder / "base64.sig").string()}));
  // The 64 signature bytes become 88 base64 characters, which openssl breaks into lines of 64 and
  // 24.
  EXPECT_TRUE(verify(rawKeyBase64(), m_folder / "base64.sig")) << m_error;
}

TEST_F(FileListSignatureTest, RefusesAnyListKeyOrSignatureThatDoesNotFit) {
  const std::string signature = qvtest::readFile(m_folder / "filelist.xml.sig");
  // One byte less than an Ed25519 signature has.
  std::ofstream(m_folder / "short.sig", std::ios::binary) << signature.substr(0, 63);
  std::ofstream(m_folder / "junk.sig") << "not base64 at all!";
  // One byte over the limit, and made of a valid base64 letter, so the characters themselves give
  // no cause for refusal.
  std::ofstream(m_folder / "huge.sig") << std::string(updater::kMaxSignatureBytes + 1, 'A');
  const std::string otherKey = makeKey("other");
  // A well-formed PEM key of another algorithm: it can be parsed, yet cannot belong to an Ed25519
  // signature.
  ASSERT_TRUE(runProgram({"openssl", "genpkey", "-algorithm", "rsa", "-pkeyopt", "rsa_keygen_bits:1024", "-out",
                          (m_folder / "rsa.pem").string()}));
  ASSERT_TRUE(runProgram(
      {"openssl", "pkey", "-in", (m_folder / "rsa.pem").string(), "-pubout", "-out", (m_folder / "rsa.pub").string()}));
  struct Case {
    std::string key;
    fs::path signature;
  };
  // Each row swaps one half of the accepted pair. "AAAA" is valid base64 but decodes to 3 bytes
  // instead of 32, and missing.sig is not created anywhere.
  const Case cases[] = {
      {otherKey, m_folder / "filelist.xml.sig"},
      {qvtest::readFile(m_folder / "rsa.pub"), m_folder / "filelist.xml.sig"},
      {"", m_folder / "filelist.xml.sig"},
      {"AAAA", m_folder / "filelist.xml.sig"},
      {m_pemKey, m_folder / "short.sig"},
      {m_pemKey, m_folder / "junk.sig"},
      {m_pemKey, m_folder / "huge.sig"},
      {m_pemKey, m_folder / "missing.sig"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(verify(c.key, c.signature)) << c.signature << " " << c.key.substr(0, 30);
    EXPECT_FALSE(m_error.empty());
  }
  // One byte of the list changed after signing.
  std::ofstream(m_folder / "filelist.xml", std::ios::app) << " ";
  // Key and signature are the pair the first test accepts, so the added space alone causes this
  // refusal.
  EXPECT_FALSE(verify(m_pemKey, m_folder / "filelist.xml.sig"));
  EXPECT_NE(m_error.find("does not match"), std::string::npos);
}

}  // namespace
