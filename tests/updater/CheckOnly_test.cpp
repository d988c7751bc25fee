// Check-only mode, as the main program starts it: the product named in UpdateConfig.xml
// is checked against the real update server, and its website is offered.

#include "platform/DesktopServices.h"
#include "tests/support/RecordingScript.h"
#include "tests/support/SigningKeys.h"
#include "tests/updater/UpdateServerFixture.h"
#include "updater/CDoUpdate.h"
#include "updater/CUpdateConfig.h"
#include "updater/ExitStatus.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

class CheckOnlyTest : public updatertest::UpdateServerFixture {
 protected:
  void writeConfig(const fs::path& folder, const std::string& software, const fs::path& product,
                   const std::string& list = {}, const std::string& publicKey = {}) {
    std::ofstream(folder / "UpdateConfig.xml", std::ios::trunc)
        << "<updateconfig><update filelisturl=\"" << (list.empty() ? listAddress() : list) << "\" installpath=\""
        << product.string() << "\" software=\"" << software << "\" website=\"http://www.example.test/prod\""
        << (publicKey.empty() ? "" : " publickey=\"" + publicKey + "\"") << "/></updateconfig>";
  }
  // The lines the recording opener wrote, waiting a little for it to run.
  std::vector<std::string> opened(const fs::path& folder) {
    updatertest::EventLoopApplication::pumpUntil([&] { return fs::exists(folder / "record.txt"); }, 5000);
    return qvtest::recordedLines(folder);
  }
};

TEST_F(CheckOnlyTest, AnUpdateAsksAndYesOpensTheWebsite) {
  const fs::path product = installProduct("product");
  writeInstalled(product, "bin/tool", m_oldTool);
  const fs::path opener = m_root / "opener";
  fs::create_directories(opener);
  platform::setDesktopOpener(qvtest::writeRecordingScript(opener));
  for (const std::string& software : {std::string("Prod"), std::string()}) {
    writeConfig(m_module, software, product);
    CUpdateConfig::Destroy();
    CDoUpdate controller;
    controller.SetMessages(&m_messages);
    controller.CheckOnly();
    ASSERT_FALSE(m_messages.shown().empty());
    EXPECT_EQ(m_messages.shown().back().text,
              "New version of " + software + " is detected, do you want to update now?");
    EXPECT_EQ(m_messages.shown().back().buttons, updater::MessageButtons::YesNo);
    const auto lines = opened(opener);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "http://www.example.test/prod");
    fs::remove(opener / "record.txt");
  }
  platform::setDesktopOpener({});
  // Only the list was fetched, and it is gone again.
  EXPECT_EQ(qvtest::readFile(product / "bin/tool"), m_oldTool);
  EXPECT_FALSE(fs::exists(product / "data/new.txt"));
  EXPECT_TRUE(filesIn(product / "UpdateDownload").empty());
  EXPECT_FALSE(fs::exists(m_module / "filelist.xml"));
}

// The main program starts a check at every start, also while an update of the same
// installation runs and reads the list it downloaded beside the updater: the check takes
// no lock, does not wait, and leaves those files as they are.
TEST_F(CheckOnlyTest, TheListFilesOfARunningUpdateAreLeftAlone) {
  const fs::path product = installProduct("product");
  writeInstalled(product, "bin/tool", m_oldTool);
  const auto key = qvtest::makeSigningKey(m_root);
  writeConfig(m_module, "Prod", product, {}, key.publicBase64);
  CUpdateConfig::Destroy();
  writeInstalled(m_module, "filelist.xml", "the running update's list");
  writeInstalled(m_module, "filelist.xml.sig", "the running update's signature");
  CDoUpdate controller;
  controller.SetMessages(&m_messages);
  controller.CheckOnly();
  EXPECT_EQ(controller.EmptyCheckStatus(), updater::kExitListRefused) << controller.LastCheckReport();
  EXPECT_EQ(qvtest::readFile(m_module / "filelist.xml"), "the running update's list");
  EXPECT_EQ(qvtest::readFile(m_module / "filelist.xml.sig"), "the running update's signature");
}

TEST_F(CheckOnlyTest, NoOrNothingNewOpensNothing) {
  const fs::path product = installProduct("product");
  const fs::path opener = m_root / "opener";
  fs::create_directories(opener);
  platform::setDesktopOpener(qvtest::writeRecordingScript(opener));
  writeConfig(m_module, "Prod", product);
  {
    CDoUpdate controller;
    controller.SetMessages(&m_messages);
    m_messages.answerNext(updater::MessageAnswer::No);
    controller.CheckOnly();
    EXPECT_EQ(m_messages.shown().size(), 1u);
  }
  writeInstalled(product, "bin/tool", m_newTool);
  writeInstalled(product, "data/new.txt", m_newText);
  {
    CDoUpdate controller;
    controller.SetMessages(&m_messages);
    controller.CheckOnly();
    EXPECT_EQ(m_messages.shown().size(), 1u);  // up to date: no question
  }
  platform::setDesktopOpener({});
  EXPECT_FALSE(fs::exists(opener / "record.txt"));
}

TEST_F(CheckOnlyTest, AKeyInTheConfigurationDemandsASignedList) {
  const auto key = qvtest::makeSigningKey(m_root);
  const fs::path product = installProduct("product");
  writeInstalled(product, "bin/tool", m_oldTool);
  for (const bool signedList : {false, true}) {
    if (signedList) qvtest::signFile(key, m_served / "list" / "filelist.xml", m_served / "list" / "filelist.xml.sig");
    std::ofstream(m_module / "UpdateConfig.xml", std::ios::trunc)
        << "<updateconfig><update filelisturl=\"" << listAddress() << "\" installpath=\"" << product.string()
        << "\" software=\"Prod\" publickey=\"" << key.publicBase64 << "\"/></updateconfig>";
    CUpdateConfig::Destroy();
    updatertest::RecordingMessages messages;
    messages.answerNext(updater::MessageAnswer::No);
    CDoUpdate controller;
    controller.SetMessages(&messages);
    controller.CheckOnly();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text.rfind(signedList ? "New version of Prod" : "The file list of Prod", 0), 0u)
        << messages.shown()[0].text;
  }
}

// The program as the main program starts it. Offscreen nobody can answer its question: the
// question is printed, nothing is opened, and the exit status tells an offered update, an
// unreachable server and "up to date" apart.
TEST_F(CheckOnlyTest, TheProgramChecksAndEndsWithAStatusThatSaysWhatItFound) {
  const fs::path product = installProduct("product");
  writeInstalled(product, "bin/tool", m_oldTool);
  const fs::path current = installProduct("current");
  writeInstalled(current, "bin/tool", m_newTool);
  writeInstalled(current, "data/new.txt", m_newText);
  // The desktop opener is looked up on PATH: a recording one comes first.
  const fs::path opener = m_root / "opener";
  fs::create_directories(opener);
  qvtest::writeRecordingScript(opener, 0, {}, "xdg-open");
  const std::map<std::string, std::string> path = {{"PATH", opener.string() + ":" + std::getenv("PATH")}};
  const std::string down = "http://127.0.0.1:" + std::to_string(rfctest::freeLoopbackPort()) + "/list/filelist.xml";

  const auto key = qvtest::makeSigningKey(m_root);
  const struct {
    const char* name;
    fs::path product;
    std::string list;
    std::string publicKey;
    int status;
    std::string said;
  } cases[] = {
      {"an update", product, listAddress(), "", updater::kExitNeedsDisplay, "New version of Prod is detected"},
      {"up to date", current, listAddress(), "", updater::kExitDone, "Updater: Prod: up to date.\n"},
      {"server down", product, down, "", updater::kExitServerUnreachable,
       "Updater: Prod: the update server could not be reached (" + down + "): "},
      {"unsigned list", product, listAddress(), key.publicBase64, updater::kExitListRefused,
       "Updater: Prod: its file list was refused, nothing of it is used (" + listAddress() + "): "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeConfig(m_copy.folder(), "Prod", c.product, c.list, c.publicKey);
    const updatertest::RunResult run = m_copy.run({"--checkonly"}, path);
    EXPECT_EQ(run.exitCode, c.status);
    EXPECT_NE(run.errors.find(c.said), std::string::npos) << run.errors;
    EXPECT_FALSE(fs::exists(opener / "record.txt"));
    EXPECT_FALSE(fs::exists(m_copy.folder() / "filelist.xml"));
  }
  EXPECT_EQ(qvtest::readFile(product / "bin" / "tool"), m_oldTool);

  std::ofstream(m_copy.folder() / "UpdateConfig.xml", std::ios::trunc) << "<updateconfig><update filelisturl=";
  const updatertest::RunResult damaged = m_copy.run({"-o"}, path);
  // Without a list address nothing could be checked: that is not "up to date" either, nor
  // a server that was down.
  const std::string config = (m_copy.folder() / "UpdateConfig.xml").string();
  EXPECT_EQ(damaged.exitCode, updater::kExitFailed);
  EXPECT_EQ(damaged.errors, "Updater: " + config +
                                " is missing or damaged, or names no file list (filelisturl): nothing was checked.\n");
  fs::remove(m_copy.folder() / "UpdateConfig.xml");
  const updatertest::RunResult missing = m_copy.run({"-o"}, path);
  EXPECT_EQ(missing.exitCode, updater::kExitFailed);
  EXPECT_EQ(missing.errors, damaged.errors);
  EXPECT_FALSE(fs::exists(opener / "record.txt"));
}

}  // namespace
