// The built updater's file-list modes: generate, then merge into a published list, from
// the updater's folder whatever folder the command was started in.

#include "tests/updater/FileListToolsTesting.h"
#include "tests/updater/UpdaterTesting.h"

#include <fstream>

namespace fs = std::filesystem;

namespace {

class FileListProgramTest : public updatertest::UpdaterFixture {
 protected:
  void writeConfig(const std::string& filelist) {
    toolstest::writeFile(m_copy.folder() / "UpdateConfig.xml",
                         "<updateconfig><filelist " + filelist + "/></updateconfig>");
  }
};

TEST_F(FileListProgramTest, GenerateAndMergeFromTheCommandLineReportTheirOutcome) {
  toolstest::writeFile(m_copy.folder() / "payload" / "a.dll", "a");
  writeConfig("scanpath='payload' include='*.dll'");
  const updatertest::RunResult generated = m_copy.run({"-f", "-p"});
  EXPECT_EQ(generated.exitCode, 0) << generated.errors;
  EXPECT_NE(generated.errors.find("Operation has completed!"), std::string::npos) << generated.errors;
  EXPECT_EQ(toolstest::namesOf(toolstest::readEntries(m_copy.folder() / "filelist.xml")),
            std::vector<std::string>{"payload/a.dll"});
  // Without --prompt the outcome is said too, with what was written where.
  const std::string written = "Updater: the file list " + (m_copy.folder() / "filelist.xml").string() + " was written";
  const updatertest::RunResult quiet = m_copy.run({"-f"});
  EXPECT_EQ(quiet.exitCode, 0) << quiet.errors;
  EXPECT_EQ(quiet.errors, written + ".\n");

  // The relative target is the one in the updater's folder.
  toolstest::writeFile(m_copy.folder() / "published.xml", "<update update='true'><changelog>x</changelog></update>");
  const updatertest::RunResult merged = m_copy.run({"-m", "published.xml", "--prompt"});
  EXPECT_EQ(merged.exitCode, 0) << merged.errors;
  EXPECT_NE(merged.errors.find("Operation has completed!"), std::string::npos);
  EXPECT_NE(merged.errors.find(written + " and merged into " + (m_copy.folder() / "published.xml").string() + ".\n"),
            std::string::npos)
      << merged.errors;
  EXPECT_EQ(toolstest::namesOf(toolstest::readEntries(m_copy.folder() / "published.xml")),
            std::vector<std::string>{"payload/a.dll"});

  // A target that is no list: a clear message, a failure status, and no "completed".
  toolstest::writeFile(m_copy.folder() / "broken.xml", "<update>");
  const updatertest::RunResult refused = m_copy.run({"-m", "broken.xml", "-p"});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.errors.find("not an XML document"), std::string::npos) << refused.errors;
  EXPECT_EQ(refused.errors.find("Operation has completed!"), std::string::npos);
  EXPECT_EQ(qvtest::readFile(m_copy.folder() / "broken.xml"), "<update>");
  const updatertest::RunResult missing = m_copy.run({"-m", "missing.xml"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_FALSE(fs::exists(m_copy.folder() / "missing.xml"));
}

TEST_F(FileListProgramTest, AListWithoutAnyFileIsWrittenAndToldOnStandardError) {
  toolstest::writeFile(m_copy.folder() / "payload" / "a.dll", "a");
  writeConfig("scanpath='payload' include=''");
  const updatertest::RunResult generated = m_copy.run({"--filelist"});
  // Status 0 still means that a list was written, as before.
  EXPECT_EQ(generated.exitCode, 0) << generated.errors;
  EXPECT_NE(generated.errors.find("The file list " + (m_copy.folder() / "filelist.xml").string() + " holds no file"),
            std::string::npos)
      << generated.errors;
  EXPECT_TRUE(toolstest::readEntries(m_copy.folder() / "filelist.xml").empty());
}

}  // namespace
