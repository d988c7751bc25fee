// UpdateConfig.xml read through its typed getters, with every default and value rule.

#include "tests/support/TestEnvironment.h"
#include "updater/CUpdateConfig.h"
#include "updater/ModuleFolder.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// Checks how an XML settings file turns into typed values: defaults, number and flag parsing, and
// which elements count. Each test runs in a fresh scratch folder that is set as the module folder,
// because the default install path is taken from there. Most tests write a small document and
// build a config object straight from its path, while the missing-file test goes through the
// shared instance instead.
class UpdateConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_folder = qvtest::freshFolder();
    updater::setModuleFolder(m_folder);
  }
  void TearDown() override {
    // Drops the shared instance, so that values read under this test's folder cannot reach a later
    // test.
    CUpdateConfig::Destroy();
    updater::setModuleFolder({});
  }
  fs::path write(const std::string& text) {
    const fs::path file = m_folder / "UpdateConfig.xml";
    // Opening truncates the file, so a loop can reuse the one path for each case. The temporary
    // stream closes at the end of this statement, so the text is on disk before a config reads it.
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }
  fs::path m_folder;
};

TEST_F(UpdateConfigTest, MissingFileGivesEveryDefault) {
  const CUpdateConfig& config = CUpdateConfig::Instance();
  EXPECT_EQ(config.GetFileListFile(), ".\\filelist.xml");
  EXPECT_EQ(config.GetScanPath(), ".");
  EXPECT_FALSE(config.GetRecurse());
  EXPECT_EQ(config.GetInterval(), 0);
  EXPECT_FALSE(config.GetForce());
  EXPECT_EQ(config.GetInstallPath(), m_folder.string());
  EXPECT_EQ(config.GetFileListUrl(), "");
  EXPECT_EQ(config.GetCaption(), "");
  EXPECT_EQ(config.GetPublicKey(), "");
}

TEST_F(UpdateConfigTest, DamagedFilesGiveTheDefaultsSilently) {
  // The length 10 is needed because the second text holds a zero byte: without it the string would
  // end after two bytes. In the first text the unclosed element already carries interval 30 and
  // force true, yet neither may show through.
  for (const std::string& text :
       {std::string("<cfg><update interval=\"30\" force=\"true\"></cfg>"), std::string("\xff\xfe\x00garbage", 10),
        std::string(""), std::string("<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><x caption=\"&e;\"/>")}) {
    SCOPED_TRACE(text);
    CUpdateConfig config(write(text));
    EXPECT_EQ(config.GetInterval(), 0);
    EXPECT_FALSE(config.GetForce());
    EXPECT_EQ(config.GetInstallPath(), m_folder.string());
    // An expanded external entity would bring the system's password file, with its "root:" entry,
    // into the caption.
    EXPECT_EQ(config.GetCaption().find("root:"), std::string::npos);
  }
}

// Only "true", in any letter case, sets the flag; "1" and "yes" do not. Numbers skip leading
// blanks and stop at the first non-digit, so " 12s" gives 12, and 99999999999 is held at the
// largest 32-bit int.
TEST_F(UpdateConfigTest, ValuesFollowTheRulesOfTheirType) {
  struct Case {
    std::string update;
    int interval;
    bool force;
  } cases[] = {
      {"interval=\"30\" force=\"TRUE\"", 30, true},
      {"interval=\"abc\" force=\"yes\"", 0, false},
      {"force=\"1\"", 0, false},
      {"interval=\" 12s\" force=\"True\"", 12, true},
      {"interval=\"-5\"", 0, false},  // a negative interval would fire at once, over and over
      {"interval=\"99999999999\"", 2147483647, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.update);
    CUpdateConfig config(write("<whatever><update " + c.update + "/></whatever>"));
    EXPECT_EQ(config.GetInterval(), c.interval);
    EXPECT_EQ(config.GetForce(), c.force);
  }
}

TEST_F(UpdateConfigTest, PresentButEmptyAttributesAreNotDefaults) {
  CUpdateConfig config(
      write("<any caption=\"Cap\" trayicontitle=\"T\"><update installpath=\"\" software=\"Prod\" "
            "publickey=\"KEY\" website=\"http://w/\" filelisturl=\"http://h/l.xml\"/>"
            "<filelist file=\"\" recurse=\"true\" remote_port=\"8080\"/></any>"));
  // The default here would be the module folder; the empty value wins because the attribute is
  // present. The scan path below is absent, so it does fall back to ".".
  EXPECT_EQ(config.GetInstallPath(), "");
  EXPECT_EQ(config.GetFileListFile(), "");
  EXPECT_EQ(config.GetScanPath(), ".");
  EXPECT_TRUE(config.GetRecurse());
  EXPECT_EQ(config.GetRemotePort(), "8080");
  EXPECT_EQ(config.GetSoftware(), "Prod");
  EXPECT_EQ(config.GetPublicKey(), "KEY");
  EXPECT_EQ(config.GetWebsite(), "http://w/");
  EXPECT_EQ(config.GetFileListUrl(), "http://h/l.xml");
  EXPECT_EQ(config.GetCaption(), "Cap");
  EXPECT_EQ(config.GetTrayIconTitle(), "T");
  EXPECT_EQ(config.GetTrayIconInfo(), "");
}

TEST_F(UpdateConfigTest, OnlyDirectChildrenOfTheRootCountAndTheFirstWins) {
  CUpdateConfig config(
      write("<r><inner><filelist scanpath=\"deep\"/></inner><update interval=\"5\"/>"
            "<update interval=\"7\"/></r>"));
  // The nested "deep" is a grandchild of the root and is ignored.
  EXPECT_EQ(config.GetScanPath(), ".");
  EXPECT_EQ(config.GetInterval(), 5);
}

TEST_F(UpdateConfigTest, TheShippedDefaultFileReads) {
  CUpdateConfig config(qvtest::sourceFolder() / "resources/defaults/UpdateConfig.xml");
  EXPECT_EQ(config.GetShowForm(), "updating");
  EXPECT_EQ(config.GetTrayIcon(), "updating");
  // An absent attribute also reads as empty, so this passes either way.
  EXPECT_EQ(config.GetFileListUrl(), "");
  EXPECT_EQ(config.GetPublicKey(), "");
  EXPECT_FALSE(config.GetSoftware().empty());
}

}  // namespace
