/*
 * Checks loading and saving of whole documents: which input is refused, what state a failed load
 * leaves, and what bytes end up on disk. Most tests write a file into a fresh folder, load it,
 * perhaps change it, save it and read the bytes back. A failed load returns false and leaves an
 * empty document, while a save that cannot write raises CXmlError. The last tests cover how long
 * nodes stay usable and how deeply elements may be nested.
 */
#include "tests/support/TestEnvironment.h"
#include "tests/xmlstore/XmlTestSupport.h"
#include "xmlstore/XmlWrappers.h"

#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace fs = std::filesystem;
using xmltest::readFile;
using xmltest::writeFile;

namespace {

// The content is a std::string because one row holds null bytes, which would end a plain C string
// early.
struct BadFile {
  const char* name;
  std::string content;
};

// Files that must not load: the document is then without a root.
const BadFile kBadFiles[] = {
    {"empty", ""},
    {"blanks only", "  \n\t "},
    {"truncated", "<config><lastopend><articledatabase>a.adb</articledatabase>"},
    {"cut inside a tag", "<config><lastopend><articledat"},
    {"two roots", "<a/><b/>"},
    {"mismatched tags", "<a><b></a></b>"},
    {"comment only", "<!-- nothing else -->"},
    {"plain text", "lastopend=articles.adb\n"},
    {"binary", std::string("\x7f"
                           "ELF\x02\x01\x01\0\0\0\xff\xfe<",
                           14)},
    {"undeclared prefix junk", "<a><<b/></a>"},
};

}  // namespace

TEST(XmlDocumentWrapper, BadFilesLoadAsNoRootAtAll) {
  const fs::path folder = qvtest::freshFolder();
  for (const BadFile& bad : kBadFiles) {
    SCOPED_TRACE(bad.name);
    const fs::path file = folder / "bad.xml";
    writeFile(file, bad.content);
    CXmlDocumentWrapper document;
    // A good document goes in first, so the checks below prove that a failed load drops the old
    // root and does not leave it in place.
    ASSERT_TRUE(document.LoadXML("<old><kept/></old>"));
    EXPECT_FALSE(document.Load(file));
    EXPECT_FALSE(document.GetDocumentElement());
    // The wrapper still holds a document after the failure, only an empty one without a root or a
    // path.
    EXPECT_TRUE(document.IsValid());
    EXPECT_TRUE(document.GetUrl().empty());
  }
}

TEST(XmlDocumentWrapper, PartlyReadDocumentIsDroppedAndNeverSavedBackCutDown) {
  // The parser had read <c><a>1</a> before failing: none of it may survive.
  CXmlDocumentWrapper document;
  EXPECT_FALSE(document.LoadXML("<c><a>1</a><b>2"));
  EXPECT_FALSE(document.GetDocumentElement());
  // Looks at the top-level children directly, since a missing root element alone would not rule
  // out leftover comments or text.
  EXPECT_TRUE(document.GetDocument()->children().begin() == document.GetDocument()->children().end());
}

TEST(XmlDocumentWrapper, MissingFilesAndFoldersDoNotLoad) {
  const fs::path folder = qvtest::freshFolder();
  CXmlDocumentWrapper document;
  EXPECT_FALSE(document.Load(folder / "absent.xml"));
  // A folder exists as a path but has no content to parse, so it must fail just as the absent file
  // does.
  EXPECT_FALSE(document.Load(folder));
  EXPECT_FALSE(document.GetDocumentElement());
}

TEST(XmlDocumentWrapper, CommentsAndProcessingInstructionsSurviveLoadAndSave) {
  const fs::path file = qvtest::freshFolder() / "config.xml";
  writeFile(file,
            "<?xml version=\"1.0\"?>\n<!-- top -->\n<?app mode=\"x\"?>\n<config>\n"
            "  <!-- inner -->\n  <a>1</a>\n</config>\n");
  CXmlDocumentWrapper document;
  ASSERT_TRUE(document.Load(file));
  EXPECT_EQ(CXmlNodeWrapper(document.GetDocumentElement()).GetName(), "config");  // not the comment
  ASSERT_TRUE(document.Save());

  const std::string saved = readFile(file);
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test. The loaded declaration named no encoding, yet the saved one does.
  EXPECT_EQ(saved.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>", 0), 0u) << saved;
  // The search starts at 1 to pass over the declaration just checked. A second one would appear if
  // the loaded declaration were kept as a node and written too.
  EXPECT_EQ(saved.find("<?xml", 1), std::string::npos) << "one declaration only";
  EXPECT_NE(saved.find("<!-- top -->"), std::string::npos);
  EXPECT_NE(saved.find("<?app mode=\"x\"?>"), std::string::npos);
  EXPECT_NE(saved.find("<!-- inner -->"), std::string::npos);
  EXPECT_NE(saved.find("\n  <a>1</a>\n"), std::string::npos) << saved;
  EXPECT_NE(static_cast<unsigned char>(saved[0]), 0xEF) << "no byte order mark";
}

TEST(XmlDocumentWrapper, IndentedSaveIsStableAndRawSaveKeepsLayout) {
  const fs::path folder = qvtest::freshFolder();
  CXmlDocumentWrapper document;
  ASSERT_TRUE(document.LoadXML("<r><a><b>x</b></a><c/></r>"));
  ASSERT_TRUE(document.Save(folder / "raw.xml", false));
  // With indentation off, the file is exactly the parsed text: no line breaks and no declaration
  // are added.
  EXPECT_EQ(readFile(folder / "raw.xml"), "<r><a><b>x</b></a><c/></r>");

  ASSERT_TRUE(document.Save(folder / "once.xml"));
  // Saving, loading and saving again must give the same bytes. If the whitespace of the first save
  // came back as text, the second file would differ.
  CXmlDocumentWrapper again;
  ASSERT_TRUE(again.Load(folder / "once.xml"));
  ASSERT_TRUE(again.Save(folder / "twice.xml"));
  EXPECT_EQ(readFile(folder / "once.xml"), readFile(folder / "twice.xml"));
  EXPECT_NE(readFile(folder / "once.xml").find("\n    <b>x</b>\n"), std::string::npos);
}

TEST(XmlDocumentWrapper, SaveWithoutPathGoesWhereTheDocumentCameFrom) {
  const fs::path folder = qvtest::freshFolder();
  const fs::path file = folder / "doc.xml";
  writeFile(file, "<r><v>old</v></r>");
  CXmlDocumentWrapper document;
  ASSERT_TRUE(document.Load(file));
  CXmlNodeWrapper(CXmlNodeWrapper(document.GetDocumentElement()).SelectNode("v")).SetText("new");
  ASSERT_TRUE(document.Save());
  EXPECT_NE(readFile(file).find("<v>new</v>"), std::string::npos);

  // Only loading from a file gives the document a path. Parsed from a string it has none, so a
  // save without an argument raises.
  CXmlDocumentWrapper parsedOnly;
  ASSERT_TRUE(parsedOnly.LoadXML("<r/>"));
  EXPECT_THROW(parsedOnly.Save(), xmlstore::CXmlError) << "no file to save to";
}

TEST(XmlDocumentWrapper, SaveKeepsPermissionsAndRefusesUnknownEncodings) {
  const fs::path folder = qvtest::freshFolder();
  const fs::path file = folder / "doc.xml";
  // Mode 0640 differs from the 0644 a new file gets under the common umask 022, so a save that
  // puts a new file in place without carrying the mode over would show.
  writeFile(file, "<r/>");
  ::chmod(file.c_str(), 0640);
  CXmlDocumentWrapper document;
  ASSERT_TRUE(document.Load(file));
  ASSERT_TRUE(document.Save());
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);

  // An encoding that is not supported is reported by the return value, not by an exception, and it
  // is refused before any file is created.
  EXPECT_FALSE(document.Save(folder / "gb.xml", true, "GB2312"));
  EXPECT_FALSE(fs::exists(folder / "gb.xml"));
}

TEST(XmlDocumentWrapper, FailedSaveRaisesAndLeavesTheOldFileWhole) {
  const fs::path folder = qvtest::freshFolder();
  const fs::path file = folder / "config.xml";
  const std::string old = "<config><a>old</a></config>";
  writeFile(file, old);

  // A disk that fills up during the write: the file-size limit makes write() fail.
  const int status = xmltest::runInChild([&] {
    CXmlDocumentWrapper document;
    if (!document.Load(file)) return 1;
    CXmlNodeWrapper(document.GetDocumentElement()).SetText(std::string(100000, 'x'));
    // By default SIGXFSZ kills the process when it passes the limit. Once ignored, write() returns
    // an error instead, which is the path under test.
    std::signal(SIGXFSZ, SIG_IGN);
    // 4096 bytes are far fewer than the 100000 characters of text, so the write must fail part of
    // the way through.
    rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    try {
      document.Save();
    } catch (const xmlstore::CXmlError& error) {
      return error.Code() == xmlstore::kErrorFail ? 0 : 3;
    }
    return 2;
  });
  EXPECT_EQ(status, 0);
  // The old content survives only if the new text was not written straight over it.
  EXPECT_EQ(readFile(file), old);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << "temporary file left";

  CXmlDocumentWrapper document;
  ASSERT_TRUE(document.LoadXML("<r/>"));
  // Saving does not create missing parent folders.
  EXPECT_THROW(document.Save(folder / "no such folder" / "x.xml"), xmlstore::CXmlError);
}

TEST(XmlDocumentWrapper, NoDtdProcessingAndNoExternalEntities) {
  const fs::path folder = qvtest::freshFolder();
  writeFile(folder / "secret.txt", "SECRET");
  const std::string text = "<?xml version=\"1.0\"?>\n<!DOCTYPE r [\n<!ENTITY ext SYSTEM \"file://" +
                           (folder / "secret.txt").string() +
                           "\">\n<!ENTITY word \"expanded\">\n]>\n<r>&ext;|&word;|&lt;&#65;</r>";
  CXmlDocumentWrapper document;
  ASSERT_TRUE(document.LoadXML(text));
  // Both declared entities stay as written, even "word", whose text is in the document itself.
  // Only the predefined &lt; and the character reference &#65; are decoded, to "<" and "A". Had
  // the external file been read, its content would stand in place of "&ext;".
  EXPECT_EQ(CXmlNodeWrapper(document.GetDocumentElement()).GetText(), "&ext;|&word;|<A");
}

TEST(XmlDocumentWrapper, OtherEncodingsAreReadAsUtf8AndSavedAsUtf8) {
  const fs::path folder = qvtest::freshFolder();
  const char bytes[] = "\xFF\xFE<\0r\0>\0\xE9\0<\0/\0r\0>\0";  // UTF-16LE with its mark
  // The length is given because the text is full of null bytes. Only the terminator added by the
  // literal is taken off, as the last written \0 is the high byte of '>'.
  const std::string utf16(bytes, sizeof bytes - 1);
  writeFile(folder / "utf16.xml", utf16);
  CXmlDocumentWrapper wide;
  ASSERT_TRUE(wide.Load(folder / "utf16.xml"));
  EXPECT_EQ(CXmlNodeWrapper(wide.GetDocumentElement()).GetText(), "\xC3\xA9");

  // The byte E9 is no valid UTF-8 here, so the declaration must be obeyed for it to become C3 A9.
  writeFile(folder / "latin1.xml", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>caf\xE9</r>");
  CXmlDocumentWrapper document;
  ASSERT_TRUE(document.Load(folder / "latin1.xml"));
  EXPECT_EQ(CXmlNodeWrapper(document.GetDocumentElement()).GetText(), "caf\xC3\xA9");

  ASSERT_TRUE(document.Save(folder / "utf8.xml"));
  // Reading the file back proves that the declaration matches the bytes. Had it still named
  // ISO-8859-1, C3 A9 would be read as two characters.
  CXmlDocumentWrapper reread;
  ASSERT_TRUE(reread.Load(folder / "utf8.xml"));
  EXPECT_EQ(CXmlNodeWrapper(reread.GetDocumentElement()).GetText(), "caf\xC3\xA9");
}

TEST(XmlDocumentWrapper, NodesOutliveTheirDocumentWrapperAndItsNextLoad) {
  CXmlNodeWrapper kept;
  {
    CXmlDocumentWrapper document;
    ASSERT_TRUE(document.LoadXML("<r><a>first</a></r>"));
    // This node shares ownership of the first tree. The next load must therefore give the wrapper
    // a new document, not clear the one "kept" points into.
    kept = CXmlNodeWrapper(document.GetDocumentElement()).SelectNode("a");
    ASSERT_TRUE(document.LoadXML("<r><a>second</a></r>"));
    EXPECT_EQ(CXmlNodeWrapper(CXmlNodeWrapper(document.GetDocumentElement()).SelectNode("a")).GetText(), "second");
  }
  // By now the wrapper is gone as well, and the node alone keeps the first tree alive.
  EXPECT_EQ(kept.GetText(), "first");
}

namespace {

// `depth` elements, each inside the one before, with text beside every level.
std::string nested(std::size_t depth) {
  // For depth 2 this gives <root><e>t<e>t</e><!-- c --></e><!-- c --></root>, so the deepest
  // element is at level depth + 1, counting the root.
  std::string text;
  for (std::size_t i = 0; i < depth; ++i) text += "<e>t";
  for (std::size_t i = 0; i < depth; ++i) text += "</e><!-- c -->";
  return "<root>" + text + "</root>";
}

}  // namespace

TEST(XmlDocumentWrapper, DocumentsNestedBeyondTheLimitDoNotLoad) {
  const std::size_t limit = CXmlDocumentWrapper::kMaxElementDepth;
  // In the last two rows substr(6) cuts off the leading "<root>", so the nested part continues the
  // root opened before it and still brings the closing tag. The shallow siblings in front must
  // neither add to the depth count nor hide the deep branch.
  const struct {
    std::string text;
    bool loads;
  } cases[] = {
      {nested(limit - 1), true},  // with the root: exactly the limit
      {nested(limit), false},
      {nested(20000), false},
      // Deep on one branch only, after shallow siblings.
      {"<root><a/><b><c/></b>" + nested(limit).substr(6), false},
      {"<root><a/><b><c/></b>" + nested(limit - 1).substr(6), true},
  };
  for (const auto& c : cases) {
    CXmlDocumentWrapper document;
    EXPECT_EQ(document.LoadXML(c.text), c.loads) << c.text.size();
    EXPECT_EQ(static_cast<bool>(document.GetDocumentElement()), c.loads);
  }
}
