// The process-wide reader and writer, watched from outside through the probe program:
// what reaches config.xml depends on how the process ends.

#include "tests/support/TestEnvironment.h"
#include "tests/xmlstore/XmlTestSupport.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using xmltest::readFile;
using xmltest::runProbe;

namespace {

// The filled articledatabase shows whether an old value was kept or replaced. The empty
// bookdatabase is the target of the late-writer run.
const char* const kUserConfig =
    "<config><lastopend><articledatabase>/old.adb</articledatabase><bookdatabase/></lastopend></config>";

// Gives each test a fresh home with kUserConfig in place. The probe runs in its own process
// against m_home, and the test then inspects m_file.
class ConfigSingletonsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_home = qvtest::freshFolder();
    m_file = xmltest::useConfigHome(m_home, kUserConfig);
  }
  fs::path m_home;
  fs::path m_file;
};

}  // namespace

TEST_F(ConfigSingletonsTest, FirstStartSeedsFromTheShippedDefault) {
  // Takes away the config.xml that SetUp wrote, so the probe meets a home with no settings at all.
  fs::remove_all(m_home);
  fs::create_directories(m_home);
  xmltest::ProbeRun run = runProbe(m_home, {"get", "lastopend/articledatabase", "list", "rfcref/remote/address"});
  ASSERT_EQ(run.status, 0) << run.output;
  const fs::path shipped = qvtest::sourceFolder() / "resources" / "defaults" / "config.xml";
  EXPECT_EQ(readFile(m_file), readFile(shipped));

  // The shipped keys: empty database paths, mirror prefixes that end in '/'.
  std::vector<std::string> lines;
  for (size_t start = 0, end; (end = run.output.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(run.output.substr(start, end - start));
  // One line comes from get, so three lines mean that list found at least two addresses.
  ASSERT_GE(lines.size(), 3u) << run.output;
  EXPECT_EQ(lines[0], "");
  for (size_t i = 1; i < lines.size(); ++i) {
    // rfind with position 0 can match only at the start, which makes it a prefix test.
    EXPECT_EQ(lines[i].rfind("http", 0), 0u) << lines[i];
    EXPECT_EQ(lines[i].back(), '/') << lines[i];
  }
}

TEST_F(ConfigSingletonsTest, ValuesSetDuringARunAreWrittenAtExitAndReadNextRun) {
  // The second get follows the set in the same process and still prints /old.adb, because the
  // reader does not see the writer's changes. Only the next process reads /new.adb from the disk.
  xmltest::ProbeRun first = runProbe(m_home, {"get", "lastopend/articledatabase", "set", "lastopend/articledatabase",
                                              "/new.adb", "get", "lastopend/articledatabase"});
  ASSERT_EQ(first.status, 0);
  EXPECT_EQ(first.output, "/old.adb\n/old.adb\n") << "the reader keeps the start-of-run content";

  xmltest::ProbeRun second = runProbe(m_home, {"get", "lastopend/articledatabase"});
  EXPECT_EQ(second.output, "/new.adb\n");
}

TEST_F(ConfigSingletonsTest, RunsThatSetNothingOrEndAbruptlyDoNotRewrite) {
  // Comparing content alone would miss a save that replaced the file with identical text. A
  // changed inode reveals it.
  const unsigned long inode = xmltest::inodeOf(m_file);
  EXPECT_EQ(runProbe(m_home, {"get", "lastopend/articledatabase"}).status, 0);
  // _exit skips the exit handlers and static destructors, so the pending value is lost and the
  // file stays as it was.
  EXPECT_EQ(runProbe(m_home, {"set", "lastopend/articledatabase", "/lost.adb", "quit-now"}).status, 0);
  EXPECT_EQ(readFile(m_file), kUserConfig);
  EXPECT_EQ(xmltest::inodeOf(m_file), inode) << "the file was replaced";
}

TEST_F(ConfigSingletonsTest, DamagedFileSurvivesTheExitSave) {
  xmltest::writeFile(m_file, "<config><lastopend>");
  // The set gives the exit save a reason to write, yet the damaged text must remain. The get finds
  // no value and prints just a newline.
  xmltest::ProbeRun run = runProbe(m_home, {"set", "lastopend/articledatabase", "/x.adb", "get", "lastopend/x"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "\n");
  EXPECT_EQ(readFile(m_file), "<config><lastopend>");
}

TEST_F(ConfigSingletonsTest, UseAfterExitDestructionIsADeadReference) {
  // late-reader comes first so that its handler is registered before the reader exists and
  // therefore runs after the reader is destroyed. The status stays 0 because the probe catches the
  // logic_error and prints it.
  xmltest::ProbeRun reader = runProbe(m_home, {"late-reader", "get", "lastopend/articledatabase"});
  EXPECT_EQ(reader.status, 0);
  EXPECT_EQ(reader.output, "/old.adb\nlate use: Dead Reference Detected\n");

  xmltest::ProbeRun writer = runProbe(m_home, {"late-writer", "set", "lastopend/bookdatabase", "/b.bdb"});
  EXPECT_EQ(writer.status, 0);
  EXPECT_EQ(writer.output, "late use: Dead Reference Detected\n");
  // Finding the new value shows that destroying the writer saved it, although the later use of the
  // writer failed.
  EXPECT_NE(readFile(m_file).find("<bookdatabase>/b.bdb</bookdatabase>"), std::string::npos)
      << "the exit save ran before the late use";
}
