// Detached Ed25519 signatures as the openssl tool makes them.

#include "platform/Ed25519Signature.h"

#include "tests/support/SigningKeys.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// Signs a small file with a freshly made key and checks which combinations of data, signature and
// key the verifier accepts. The signature is made twice over the same file, raw and as base64, and
// the key is given as PEM and as bare base64, so the accepted rows cover both forms of each. The
// refused rows each spoil one of the three inputs and keep the other two good. A second test
// offers a key of another type.
TEST(Ed25519SignatureTest, OnlyTheExactBytesUnderTheRightKeyVerify) {
  const fs::path folder = qvtest::freshFolder();
  const auto key = qvtest::makeSigningKey(folder, "publisher");
  // A well-formed key that signed nothing here, so its row can fail only because the key does not
  // match.
  const auto other = qvtest::makeSigningKey(folder, "other");
  const std::string data = "<update update=\"true\"><file name=\"a\"/></update>\n";
  std::ofstream(folder / "list.xml", std::ios::binary) << data;
  qvtest::signFile(key, folder / "list.xml", folder / "list.sig");
  qvtest::signFile(key, folder / "list.xml", folder / "list.sig.b64", true);
  const std::string raw = qvtest::readFile(folder / "list.sig");
  const std::string base64 = qvtest::readFile(folder / "list.sig.b64");
  ASSERT_EQ(raw.size(), 64u);
  // The 64 bytes become 88 base64 characters, which leaves a line break inside the signature that
  // the verifier has to skip.
  ASSERT_NE(base64.find('\n'), std::string::npos);  // wrapped at 64 columns

  struct Case {
    const char* what;
    std::string data, signature, key;
    bool valid;
  } cases[] = {
      {"PEM key, raw signature", data, raw, key.publicPem, true},
      {"raw base64 key, base64 signature", data, base64, key.publicBase64, true},
      {"key with surrounding blanks", data, raw, " " + key.publicBase64 + "\n", true},
      {"one byte changed", data.substr(0, 10) + "X" + data.substr(11), raw, key.publicPem, false},
      {"one byte more", data + " ", raw, key.publicPem, false},
      {"another publisher's key", data, raw, other.publicBase64, false},
      {"damaged signature", data, std::string(raw).replace(5, 1, "\x01"), key.publicPem, false},
      {"short signature", data, raw.substr(0, 63), key.publicPem, false},
      {"empty signature", data, "", key.publicPem, false},
      {"zero signature", data, std::string(64, '\0'), key.publicPem, false},
      {"empty key", data, raw, "", false},
      {"key of 31 bytes", data, raw, "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA==", false},
      {"garbage key", data, raw, "not a key at all", false},
      {"PEM that is no key", data, raw, "-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n", false},
      {"huge key text", data, raw, std::string(1 << 20, 'A'), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::verifyEd25519Signature(c.data, c.signature, c.key), c.valid) << c.what;
  }
}

TEST(Ed25519SignatureTest, OtherKeyTypesAreRefused) {
  const fs::path folder = qvtest::freshFolder();
  const auto certificate = rfctest::makeLoopbackCertificate(folder);  // an RSA key
  // Asserted because a failed conversion would leave no key to read, and the refusal below would
  // then prove nothing about RSA.
  ASSERT_TRUE(rfctest::runProgram(
      {"openssl", "pkey", "-in", certificate.key.string(), "-pubout", "-out", (folder / "rsa.pub").string()}));
  // The signature has the 64 bytes of an Ed25519 one, so its length gives no ground for the
  // refusal.
  EXPECT_FALSE(platform::verifyEd25519Signature("x", std::string(64, 'a'), qvtest::readFile(folder / "rsa.pub")));
}

}  // namespace
