// File lists that must prove where they come from: signed lists for products with a
// public key, and lists fetched over verified https.

#include "tests/support/SigningKeys.h"
#include "tests/updater/UpdateServerFixture.h"
#include "updater/CDoUpdate.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// Names the two served files the cases tamper with: the list and, beside it, its signature under
// the same name plus .sig.
class SignedListTest : public updatertest::UpdateServerFixture {
 protected:
  fs::path servedList() const { return m_served / "list" / "filelist.xml"; }
  fs::path servedSignature() const { return m_served / "list" / "filelist.xml.sig"; }
};

// Runs one product through five states of the served signature. The four refusals must each give
// one message and an empty change log; the accepted one must go on to a full update.
TEST_F(SignedListTest, ASignedListIsUsedAndAnythingElseIsRefusedWhole) {
  const auto key = qvtest::makeSigningKey(m_root);
  // A valid key pair under its own name that is not registered for the product.
  const auto stranger = qvtest::makeSigningKey(m_root, "stranger");
  const fs::path product = installProduct("product");
  writeInstalled(product, "bin/tool", m_oldTool);
  // Registering the public key with the product is what makes a signature required: the first row
  // below serves the same list without one and is refused.
  registerProduct("P", "P", listAddress(), product.string(), "p.png", key.publicBase64);

  // A list with a signature that fails is told apart from a list without one.
  const std::string kMismatch = "does not match the signature published with it: nothing of it is used.\n";
  // `prepare` runs after the list has been served, so it can remove, replace or spoil what lies
  // there. `reason` is compared as a prefix, which leaves room for the download error that ends
  // the first message.
  struct Case {
    const char* what;
    std::function<void()> prepare;
    bool used;
    std::string reason;  // the refusal after the list's name and address
  } cases[] = {
      {"no signature", [&] { fs::remove(servedSignature()); }, false,
       "is not signed by its publisher: nothing of it is used.\nIts signature could not be downloaded from " +
           listAddress() + ".sig: "},
      {"a stranger's signature", [&] { qvtest::signFile(stranger, servedList(), servedSignature()); }, false,
       kMismatch + "The signature of the file list does not match the list: it is not used."},
      {"a signature of another list",
       [&] {
         // Signs first and appends afterwards: key and signature are genuine, but the bytes served
         // are no longer those signed.
         qvtest::signFile(key, servedList(), servedSignature());
         std::ofstream(servedList(), std::ios::app) << "<!-- changed -->";
       },
       false, kMismatch + "The signature of the file list does not match the list: it is not used."},
      {"garbage", [&] { std::ofstream(servedSignature(), std::ios::trunc) << "garbage"; }, false,
       kMismatch + "The signature of the file list is malformed."},
      {"the publisher's base64 signature", [&] { qvtest::signFile(key, servedList(), servedSignature(), true); }, true,
       ""},
  };
  // The accepted row stands last because it replaces the installed tool; the refused rows before
  // it run against the old one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Serving the list anew in each round undoes the comment that the third row appends.
    serveList(listText(m_server->port()));
    c.prepare();
    // Declared before the controller, so the sink outlives the object that holds a pointer to it.
    updatertest::RecordingMessages messages;
    CDoUpdate controller;
    controller.SetMessages(&messages);
    EXPECT_EQ(controller.LoadSoftwareList(), c.used);
    if (!c.used) {
      ASSERT_EQ(messages.shown().size(), 1u);
      const std::string text = messages.shown()[0].text;
      // A find result of 0 means the message starts with this text; whatever follows is not
      // checked here.
      EXPECT_EQ(text.find("The file list of P (" + listAddress() + ") " + c.reason), 0u) << text;
      // One sentence after the other, each ended once.
      EXPECT_EQ(text.find(".)"), std::string::npos) << text;
      // Catches a reason that already ends in a full stop being given a second one.
      EXPECT_EQ(text.find(".."), std::string::npos) << text;
      EXPECT_TRUE(controller.GetChangeLog().empty());
      continue;
    }
    EXPECT_TRUE(messages.shown().empty());
    int completions = 0;
    controller.SetFinishedCallback([&completions] { ++completions; });
    controller.UpdateAll();
    // The update finishes through the event loop, so the result is read after the callback has
    // counted a completion.
    ASSERT_TRUE(updatertest::EventLoopApplication::pumpUntil([&] { return completions > 0; }));
    EXPECT_TRUE(controller.AllSucceeded());
  }
  // Only the signed list changed anything.
  EXPECT_EQ(qvtest::readFile(product / "bin/tool"), m_newTool);
  // The updater's own folder keeps neither the list nor its signature after the rounds.
  EXPECT_FALSE(fs::exists(m_module / "filelist.xml"));
  EXPECT_FALSE(fs::exists(m_module / "filelist.xml.sig"));
}

// No public key is registered here, so the verified connection alone vouches for the list. The
// same server is tried without and then with its certificate trusted.
TEST_F(SignedListTest, AListOverHttpsIsFetchedOnlyFromAVerifiedServer) {
  const auto certificate = rfctest::makeLoopbackCertificate(m_root);
  // Serves the same folder as the fixture's own server, so the list and files stay the same and
  // the transport differs.
  rfctest::PythonHttpServer secure(m_served, certificate.certificate, certificate.key);
  const fs::path product = installProduct("product");
  writeInstalled(product, "bin/tool", m_oldTool);
  registerProduct("P", "P", secure.address("https") + "list/filelist.xml", product.string(), "p.png");
  {
    // With default options the certificate made for this test has no trusted issuer, so loading
    // must fail before the trusting controller gets its turn.
    CDoUpdate untrusting;
    EXPECT_FALSE(untrusting.LoadSoftwareList());
  }
  net::HttpDownloadOptions trusting;
  // Adds the test's certificate as a trusted one; verification stays in force and can now succeed.
  trusting.extraTrustedCertificates = certificate.certificate;
  CDoUpdate controller;
  controller.SetDownloadOptions(trusting);
  ASSERT_TRUE(controller.LoadSoftwareList());
  int completions = 0;
  controller.SetFinishedCallback([&completions] { ++completions; });
  controller.UpdateAll();
  ASSERT_TRUE(updatertest::EventLoopApplication::pumpUntil([&] { return completions > 0; }));
  EXPECT_TRUE(controller.AllSucceeded());
  // The new tool in place shows that the trust options served the file downloads too, not just the
  // fetching of the list.
  EXPECT_EQ(qvtest::readFile(product / "bin/tool"), m_newTool);
}

}  // namespace
