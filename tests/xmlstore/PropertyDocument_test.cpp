/*
 * Exercises reading typed values from a settings file through XPath keys. Each fixture test has
 * its own user config beside the settings file, because a document loads the user config when
 * built and falls back to it when the requested file is missing. The tests separate three
 * outcomes: a missing value gives a default, an unparsable file makes the load fail and leaves
 * just defaults, and an invalid expression throws.
 */
#include "tests/support/TestEnvironment.h"
#include "tests/xmlstore/XmlTestSupport.h"
#include "xmlstore/CPropertyDocument.h"
#include "xmlstore/CXmlError.h"

#include <gtest/gtest.h>
#include <memory>

namespace fs = std::filesystem;

namespace {

// A property document loaded from `content`, with a per-user config.xml of its own.
class PropertyDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_folder = qvtest::freshFolder();
    m_userFile = xmltest::useConfigHome(m_folder / "home", "<config><from>user config</from></config>");
    // The config home must be set before this, since the constructor already reads the user
    // config.
    m_document = std::make_unique<CPropertyDocument>();
  }
  void load(const std::string& content) {
    xmltest::writeFile(m_folder / "settings.xml", content);
    ASSERT_TRUE(m_document->LoadPropertyFile(m_folder / "settings.xml"));
  }
  fs::path m_folder;
  fs::path m_userFile;
  std::unique_ptr<CPropertyDocument> m_document;
};

}  // namespace

TEST_F(PropertyDocumentTest, TypedGettersConvertTheFirstMatch) {
  // Most elements here pair a well-formed value with near misses, to fix how much of a text each
  // getter accepts.
  load(
      "<settings><s>text</s><empty/><i1>12px</i1><i2>px</i2><i3> -5</i3><d>1.5em</d><d2>1,5</d2>"
      "<b1>TRUE</b1><b2>1</b2><b3>yes</b3><dup>first</dup><dup>second</dup>"
      "<c1>#ff0000</c1><c2>ff0000</c2><c3>#FF8000</c3><c4>#fff</c4><c5># 0x12</c5><c6>#xyz</c6>"
      "<c7>#1ff8000</c7></settings>");
  EXPECT_EQ(m_document->GetString("s"), "text");
  EXPECT_EQ(m_document->GetString("empty"), "");
  EXPECT_EQ(m_document->GetString("missing"), "");
  EXPECT_EQ(m_document->GetString("dup"), "first");
  // Numbers are read from the front of the text and stop at the first character that does not fit:
  // "12px" gives 12 and "px" gives 0.
  EXPECT_EQ(m_document->GetInt("i1"), 12);
  EXPECT_EQ(m_document->GetInt("i2"), 0);
  EXPECT_EQ(m_document->GetInt("i3"), -5);
  EXPECT_EQ(m_document->GetInt("missing"), 0);
  EXPECT_DOUBLE_EQ(m_document->GetDouble("d"), 1.5);
  // The comma ends the number, so "1,5" reads as 1.0.
  EXPECT_DOUBLE_EQ(m_document->GetDouble("d2"), 1.0);
  EXPECT_DOUBLE_EQ(m_document->GetDouble("missing"), 0.0);
  EXPECT_TRUE(m_document->GetBool("b1"));
  // Of the spellings tried here, only TRUE counts as true; "1" and "yes" do not.
  EXPECT_FALSE(m_document->GetBool("b2"));
  EXPECT_FALSE(m_document->GetBool("b3"));
  EXPECT_FALSE(m_document->GetBool("missing"));
  // Colours are returned with red in the lowest byte and blue in the highest, so #ff0000 becomes
  // 0x0000FF. Without the leading '#' the result is 0, as c2 shows.
  EXPECT_EQ(m_document->GetColour("c1"), 0x0000FFu);
  EXPECT_EQ(m_document->GetColour("c2"), 0u);
  EXPECT_EQ(m_document->GetColour("c3"), 0x0080FFu);  // red 255, green 128, blue 0
  EXPECT_EQ(m_document->GetColour("c4"), 0xFF0F00u);  // 0x000FFF: red 0, green 15, blue 255
  // The hex parser accepts a leading space and a 0x prefix. The value 0x000012 is blue 0x12, which
  // moves to the top byte.
  EXPECT_EQ(m_document->GetColour("c5"), 0x120000u);
  EXPECT_EQ(m_document->GetColour("c6"), 0u);
  // 0x1ff8000 loses its top digit and becomes ff8000, the same colour as c3.
  EXPECT_EQ(m_document->GetColour("c7"), 0x0080FFu) << "only the low 24 bits";
  EXPECT_EQ(m_document->GetColour("missing"), 0u);
}

TEST_F(PropertyDocumentTest, PresenceIsToldApartFromEmptyText) {
  load("<s><empty/><full>x</full></s>");
  // The starting text shows that a failed lookup leaves the output alone, while an empty element
  // overwrites it with "".
  std::string out = "untouched";
  EXPECT_FALSE(m_document->LookupString("missing", out));
  EXPECT_EQ(out, "untouched");
  EXPECT_TRUE(m_document->LookupString("empty", out));
  EXPECT_EQ(out, "");
  EXPECT_TRUE(m_document->HasValue("empty"));
  EXPECT_FALSE(m_document->HasValue("missing"));
}

TEST_F(PropertyDocumentTest, StringListsAppendInDocumentOrder) {
  load("<s><r><a>1</a></r><r><a></a><a>3</a></r></s>");
  std::vector<std::string> values{"held"};
  // The path spans both r elements. Matches are added after what the vector already holds, and the
  // empty element keeps its place as "".
  EXPECT_TRUE(m_document->GetStringList("r/a", values));
  EXPECT_EQ(values, (std::vector<std::string>{"held", "1", "", "3"}));
  EXPECT_FALSE(m_document->GetStringList("missing", values));
  EXPECT_EQ(values.size(), 4u);
}

TEST_F(PropertyDocumentTest, MissingFileFallsBackToTheUserConfig) {
  load("<s><from>settings</from></s>");
  EXPECT_TRUE(m_document->LoadPropertyFile(m_folder / "Scintilla.xml"));
  EXPECT_EQ(m_document->GetString("from"), "user config");
  // Loading the settings again makes sure that the next result comes from the nullopt call and not
  // from the fallback before it.
  load("<s><from>settings</from></s>");
  EXPECT_TRUE(m_document->LoadPropertyFile(std::nullopt));
  EXPECT_EQ(m_document->GetString("from"), "user config");
}

TEST_F(PropertyDocumentTest, UnloadableFilesGiveDefaultsSilently) {
  // A good file is loaded first, so the defaults below prove that a failed load also discards the
  // earlier content.
  load("<s><v>1</v></s>");
  xmltest::writeFile(m_folder / "broken.xml", "<s><v>2</v>");
  // The fallback is for missing files. This one exists but is malformed, so the load fails.
  EXPECT_FALSE(m_document->LoadPropertyFile(m_folder / "broken.xml"));
  EXPECT_EQ(m_document->GetString("v"), "");
  EXPECT_EQ(m_document->GetInt("v"), 0);
  EXPECT_FALSE(m_document->HasValue("v"));
  std::vector<std::string> values;
  EXPECT_FALSE(m_document->GetStringList("v", values));

  xmltest::writeFile(m_userFile, "not xml");
  EXPECT_FALSE(m_document->LoadUserConfig());
  EXPECT_EQ(m_document->GetString("from"), "");
  // A relative config home is ignored, and without HOME no other location is left to try.
  xmltest::useConfigHome("relative");
  ::unsetenv("HOME");
  EXPECT_FALSE(m_document->LoadUserConfig());
}

TEST_F(PropertyDocumentTest, RejectedExpressionsReachTheCaller) {
  load("<s/>");
  // A bad expression is not treated like a missing value, which would return "" or false.
  EXPECT_THROW(m_document->GetString("a["), xmlstore::CXmlError);
  EXPECT_THROW(m_document->HasValue("a["), xmlstore::CXmlError);
}

TEST(PropertyDocument, ConstructionLoadsTheUserConfig) {
  xmltest::useConfigHome(qvtest::freshFolder(),
                         "<config><lastopend><bookdatabase>/b.bdb</bookdatabase></lastopend></config>");
  CPropertyDocument document;
  EXPECT_EQ(document.GetString("lastopend/bookdatabase"), "/b.bdb");
}
