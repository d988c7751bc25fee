/*
 * Checks how the configuration writer edits and saves the per-user config.xml. Each test starts
 * from a fresh config home, changes values by path and then examines the file, either as raw text
 * or through a newly built reader. Changes stay in memory until Save() or the writer's destructor
 * runs, so many tests close the writer's scope before they look at the disk. The rest cover files
 * that must not be overwritten and saves that fail midway.
 */
#include "tests/support/TestEnvironment.h"
#include "tests/xmlstore/XmlTestSupport.h"
#include "xmlstore/CConfigWriter.h"
#include "xmlstore/CPropertyDocument.h"
#include "xmlstore/XmlWrappers.h"

#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace fs = std::filesystem;
using xmltest::readFile;
using xmltest::writeFile;

namespace {

// The comment and the attributed element are there to show that a save keeps what was not changed.
const char* const kUserConfig =
    "<?xml version=\"1.0\"?>\n"
    "<!-- kept -->\n"
    "<config>\n"
    "  <lastopend>\n"
    "    <articledatabase>/old/articles.adb</articledatabase>\n"
    "    <bookdatabase/>\n"
    "  </lastopend>\n"
    "  <other attribute=\"1\">untouched</other>\n"
    "</config>\n";

class ConfigWriterTest : public ::testing::Test {
 protected:
  void SetUp() override { m_file = xmltest::useConfigHome(qvtest::freshFolder(), kUserConfig); }

  // What a fresh reader of the file answers.
  std::string readBack(const std::string& key) {
    // Building the document loads the user config from disk, so the answer reflects the saved file
    // and not a writer's memory.
    CPropertyDocument reader;
    return reader.GetString(key);
  }

  fs::path m_file;
};

}  // namespace

TEST_F(ConfigWriterTest, ChangesOnlyTheSelectedElementAndSavesIndented) {
  {
    // The inner scope matters: the destructor at its end does the saving, and the checks below
    // read the result.
    CConfigWriter writer;
    writer.SetString("lastopend/articledatabase", "/new/articles.adb");
    EXPECT_EQ(readFile(m_file), kUserConfig) << "nothing reaches the disk before the save";
  }
  const std::string saved = readFile(m_file);
  // The input declared only a version, so the save writes its own declaration instead of copying
  // the old one.
  EXPECT_EQ(saved.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>", 0), 0u) << saved;
  EXPECT_NE(saved.find("<!-- kept -->"), std::string::npos);
  EXPECT_NE(saved.find("\n    <articledatabase>/new/articles.adb</articledatabase>\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("<other attribute=\"1\">untouched</other>"), std::string::npos);
  EXPECT_EQ(readBack("lastopend/articledatabase"), "/new/articles.adb");
}

TEST_F(ConfigWriterTest, MissingKeysAreCreatedStepByStep) {
  {
    // One writer takes every kind of key in turn. Plain paths get their missing elements, other
    // XPath forms that match nothing are ignored, and invalid ones throw. The set after the
    // exception shows that the writer is still usable.
    CConfigWriter writer;
    writer.SetString("recent", "single step");
    writer.SetString("lastopend/bookdatabase", "/b.bdb");         // exists, empty
    writer.SetString("rfcref/remote/address", "http://mirror/");  // none of it exists
    writer.SetString("lastopend/extra/deeper", "below an existing element");
    writer.SetString("recent", "set twice");
    writer.SetValue("numbers/count", 42);
    writer.SetValue("numbers/ratio", 1.5);
    writer.SetString("lastopend[2]/x", "not a plain path: nothing is created");
    writer.SetString("//nowhere", "nothing is created");
    EXPECT_THROW(writer.SetString("bad name/x", "x"), xmlstore::CXmlError) << "XPath rejects it";
    writer.SetString("other", "replaces the text");
  }
  CXmlDocumentWrapper saved;
  ASSERT_TRUE(saved.Load(m_file));
  CXmlNodeWrapper root(saved.GetDocumentElement());
  // The new top-level elements arrive in the order recent, rfcref, numbers, so numbers must be the
  // last child of the root.
  EXPECT_EQ(CXmlNodeWrapper(root.SelectNode("*[last()]")).GetName(), "numbers") << "appended at the end";
  EXPECT_EQ(readBack("recent"), "set twice");
  EXPECT_EQ(readBack("lastopend/bookdatabase"), "/b.bdb");
  EXPECT_EQ(readBack("rfcref/remote/address"), "http://mirror/");
  EXPECT_EQ(readBack("lastopend/extra/deeper"), "below an existing element");
  EXPECT_EQ(readBack("lastopend/articledatabase"), "/old/articles.adb");
  EXPECT_EQ(readBack("numbers/count"), "42");
  EXPECT_EQ(readBack("numbers/ratio"), "1.5");
  EXPECT_EQ(readBack("other"), "replaces the text");
  // Adding bookdatabase and extra/deeper had to reuse the existing lastopend element instead of
  // creating another.
  EXPECT_EQ(CXmlNodeListWrapper(root.SelectNodes("lastopend")).GetCount(), 1) << "no second lastopend";
  EXPECT_EQ(CXmlNodeListWrapper(root.SelectNodes("recent")).GetCount(), 1);
  EXPECT_FALSE(root.SelectNode("//x"));
  EXPECT_FALSE(root.SelectNode("//nowhere"));
}

TEST_F(ConfigWriterTest, UnparsableFileIsNeverWritten) {
  // Covers an empty file, one that is cut off and one that is not text.
  for (const std::string damaged : {"", "<config><lastopend>", "\x89PNG\r\n\x1a\n"}) {
    writeFile(m_file, damaged);
    {
      CConfigWriter writer;
      writer.SetString("lastopend/articledatabase", "/x.adb");
      writer.SetString("single", "x");
      // Setting values without a loaded document is quietly accepted, and Save() reports false.
      // The file is compared after the scope ends, so the destructor's save is covered too.
      EXPECT_FALSE(writer.Save());
    }
    EXPECT_EQ(readFile(m_file), damaged);
  }
}

// Saved indented, 20,000 levels would make an 800 MB file: the file counts as unparsable.
TEST_F(ConfigWriterTest, AFileNestedTooDeeplyIsNeverWritten) {
  std::string deep = "<config>";
  // With two spaces a level, the opening tags alone need about 2 × (1 + ... + 20,000), or 400 MB
  // of indentation, and the closing tags as much again.
  for (int i = 0; i < 20000; ++i) deep += "<a>";
  for (int i = 0; i < 20000; ++i) deep += "</a>";
  deep += "</config>";
  writeFile(m_file, deep);
  {
    CConfigWriter writer;
    writer.SetString("lastopend/articledatabase", "/x.adb");
    EXPECT_FALSE(writer.Save());
  }
  EXPECT_EQ(readFile(m_file), deep);
}

TEST_F(ConfigWriterTest, ExplicitPathAndMissingPathFallBack) {
  const fs::path other = m_file.parent_path() / "other.xml";
  writeFile(other, "<o><k>1</k></o>");
  CConfigWriter writer;
  ASSERT_TRUE(writer.LoadUserConfig(other));
  // Keys are relative to the root element, whatever its name, so "k" finds o/k.
  writer.SetString("k", "2");
  ASSERT_TRUE(writer.Save());
  EXPECT_NE(readFile(other).find("<k>2</k>"), std::string::npos);

  // A missing file still loads with success because the user config takes its place. The next save
  // therefore goes to m_file and not to absent.xml.
  ASSERT_TRUE(writer.LoadUserConfig(m_file.parent_path() / "absent.xml"));
  writer.SetString("lastopend/articledatabase", "/y.adb");
  ASSERT_TRUE(writer.Save());
  EXPECT_EQ(readBack("lastopend/articledatabase"), "/y.adb");
}

TEST_F(ConfigWriterTest, FailedSaveKeepsTheOldFileAndTheDestructorSwallowsIt) {
  // The signal setting and the size limit apply to a whole process, so they are confined to a
  // child.
  const int status = xmltest::runInChild([&] {
    // By default this signal ends the process when a write passes the limit. Ignored, the write
    // fails with an error that the writer can report.
    std::signal(SIGXFSZ, SIG_IGN);
    CConfigWriter writer;
    // 100,000 characters cannot fit under the 1,024-byte limit set below, so the save is certain
    // to fail.
    writer.SetString("lastopend/articledatabase", std::string(100000, 'p'));
    rlimit limit{1024, 1024};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    try {
      writer.Save();
      // A save that returns normally gives status 2, which the parent's check for 0 turns into a
      // failure.
      return 2;
    } catch (const xmlstore::CXmlError&) {
    }
    return 0;  // the destructor saves again, fails again, and must not throw
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(readFile(m_file), kUserConfig);
}
