// File lists read against a real installation folder.

#include "updater/CFileListReader.h"

#include "platform/AtomicFile.h"
#include "platform/Md5Digest.h"
#include "tests/support/TestEnvironment.h"
#include "tests/updater/RecordingMessages.h"
#include "updater/ModuleFolder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class FileListReaderTest : public ::testing::Test {
 protected:
  // The list is written to m_folder and the installation is the app folder below it, so the list
  // itself is never one of the installed files. The sub folder exists for names with a path.
  void SetUp() override {
    m_folder = qvtest::freshFolder();
    m_install = m_folder / "app";
    fs::create_directories(m_install / "sub");
  }

  // The assertion returns from this helper only: after a failed write the test goes on, already
  // marked as failed.
  void install(const std::string& name, const std::string& content) {
    std::error_code ec;
    ASSERT_TRUE(platform::writeFileAtomically(m_install / name, content, ec)) << ec.message();
  }

  // Parses the list text; the out-texts land in m_address, m_port, m_path.
  bool parse(const std::string& text, CFileListReader& reader) {
    // The stream is a temporary that is closed at the end of this statement, so the text is on
    // disk before Parse opens it. Binary mode keeps zero bytes and UTF-16 text exactly as given.
    std::ofstream(m_folder / "filelist.xml", std::ios::binary | std::ios::trunc) << text;
    reader.SetInstallPath(m_install);
    return reader.Parse(m_folder / "filelist.xml", m_address, m_port, m_path);
  }

  std::vector<std::string> entryNames(const CFileListReader& reader) {
    std::vector<std::string> names;
    for (const auto& entry : reader.GetEntries()) names.push_back(entry->name);
    return names;
  }

  fs::path m_folder;
  fs::path m_install;
  // They start as "x" rather than empty, so a check for "" proves that Parse cleared them and
  // didn't just leave them alone.
  std::string m_address = "x", m_port = "x", m_path = "x";
};

std::string md5(const std::string& bytes) { return *platform::md5HexOfBytes(bytes); }

// Hash and size are computed from the content, so an entry matches an installed file exactly when
// both were given the same content. The name and the extra text go in unescaped, which lets tests
// pass character references such as "&#xa0;".
std::string fileElement(const std::string& name, const std::string& content, const std::string& extra = {}) {
  return "<file name=\"" + name + "\" hash=\"" + md5(content) + "\" size=\"" + std::to_string(content.size()) +
         "\" date=\"2009-9-20\" time=\"9:5:7\"" + extra + "/>";
}

TEST_F(FileListReaderTest, ReadsTheServerChangeLogAndTheUpdateFlag) {
  struct Case {
    std::string rootAttributes;
    bool result;
  };
  // The flag's value is compared without regard to case, and only "true" turns it on: "yes" counts
  // as no update.
  const Case cases[] = {
      {"update=\"TRUE\"", true}, {"update=\"true\"", true}, {"update=\"yes\"", false}, {"update=\"false\"", false}};
  for (const auto& c : cases) {
    CFileListReader reader;
    // The root is called "anything" to show that its name doesn't matter. The changelog has a
    // nested element, whose text is joined to the text around it: "a" and "c" give "ac".
    const std::string list = "<anything " + c.rootAttributes +
                             "><url address=\"example.org\" port=\"8080\" path=\"/app/\"/>"
                             "<changelog>a<b>c</b></changelog>" +
                             fileElement("new.dll", "n") + "</anything>";
    EXPECT_EQ(parse(list, reader), c.result) << c.rootAttributes;
    EXPECT_EQ(m_address, "example.org");
    EXPECT_EQ(m_port, "8080");
    EXPECT_EQ(m_path, "/app/");
    EXPECT_EQ(reader.GetChangeLog(), "ac");
    // The entries are read even when the list offers no update.
    EXPECT_EQ(entryNames(reader), std::vector<std::string>{"new.dll"});
  }
  // A list without the flag differs from one that says "false": its address "a" is not handed out,
  // and new.dll is not listed although it isn't installed.
  CFileListReader withoutFlag;
  EXPECT_FALSE(parse("<update><url address=\"a\"/>" + fileElement("new.dll", "n") + "</update>", withoutFlag));
  EXPECT_EQ(m_address, "");
  EXPECT_TRUE(withoutFlag.GetEntries().empty());
}

TEST_F(FileListReaderTest, KeepsOnlyFilesThatAreMissingOrDiffer) {
  install("same.dll", "same");
  install("sub/a.dll", "old");
  install("upper.dll", "upper");
  install("nosize.dll", "nosize");
  install("empty.dll", "");
  CFileListReader reader;
  // same.dll matches and drops out. "old" and "new" are both three bytes long, so only the digest
  // tells sub/a.dll apart. upper.dll has the right content but its digest in capitals, and it is
  // listed because digests are compared with letter case. The two entries without a name vanish
  // without being counted as refused.
  const std::string list =
      "<update update=\"true\">" + fileElement("same.dll", "same") + fileElement("sub/a.dll", "new") +
      fileElement("sub\\missing.dll", "m") + "<file name=\"upper.dll\" size=\"5\" hash=\"" +
      [] {
        std::string upper = md5("upper");
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return upper;
      }() +
      "\"/>" + "<file name=\"nosize.dll\" hash=\"" + md5("nosize") + "\"/>" +
      // The low 32 bits of 4294967296 are those of the empty file's size.
      "<file name=\"empty.dll\" size=\"4294967296\" hash=\"\"/>" + "<file name=\"zero.dll\" size=\"0\" hash=\"\"/>" +
      "<file name=\"\" hash=\"x\"/><file hash=\"y\"/>" + "</update>";
  updatertest::RecordingMessages messages;
  // The second reader gets the same list but has somewhere to show messages; the first has none
  // and must work just as well without.
  CFileListReader warned(&messages);
  ASSERT_TRUE(parse(list, reader));
  // A listed size bounds the download, so an entry without one is skipped like an unsafe name.
  EXPECT_EQ(entryNames(reader),
            (std::vector<std::string>{"sub/a.dll", "sub\\missing.dll", "upper.dll", "empty.dll", "zero.dll"}));
  // 4294967296 is 2 to the power 32. Held in 32 bits it would become 0, equal to the installed
  // empty file, and the entry would wrongly drop out.
  EXPECT_EQ(reader.GetEntries()[3]->size, 4294967296LL);
  EXPECT_EQ(reader.GetEntries()[4]->size, 0);
  EXPECT_TRUE(reader.GetRefusedNames().empty());
  // nosize.dll is installed with the very digest the list gives. It is reported all the same, so a
  // missing size is noted before any comparison could drop the entry.
  EXPECT_EQ(reader.GetSizelessNames(), std::vector<std::string>{"nosize.dll"});
  ASSERT_TRUE(parse(list, warned));
  ASSERT_EQ(messages.shown().size(), 1u);
  EXPECT_NE(messages.shown()[0].text.find("give no size:\nnosize.dll"), std::string::npos) << messages.shown()[0].text;
  // An equal empty file with an equal empty digest needs nothing.
  EXPECT_FALSE(reader.NeedUpdate("empty.dll", "", "", "", 0, ""));
}

TEST_F(FileListReaderTest, TheVersionRuleDecidesAloneWhenBothVersionsAreKnown) {
  // A library of ours stamped with version 2009.1015.0.285.
  fs::copy_file(QV_STAMPED_LIBRARY, m_install / "lib.so");
  const std::string content = qvtest::readFile(m_install / "lib.so");
  CFileListReader reader;
  reader.SetInstallPath(m_install);
  // Size and digest are equal here, yet an update is needed, because the listed last part 1000 is
  // higher than the installed 285.
  EXPECT_TRUE(reader.NeedUpdate("lib.so", md5(content), "", "", content.size(), "2009.1015.0.1000"));
  EXPECT_FALSE(reader.NeedUpdate("lib.so", "other", "", "", 1, "2009.1015.0.285")) << "equal version, other content";
  // Version parts are compared as numbers: 99 is below 285, though as text "99" would sort after
  // "285" and ask for an update.
  EXPECT_FALSE(reader.NeedUpdate("lib.so", "other", "", "", 1, "2009.1015.0.99"));
  // Without a version on one side, size and digest decide.
  EXPECT_FALSE(reader.NeedUpdate("lib.so", md5(content), "", "", content.size(), ""));
  install("plain.txt", "plain");
  // The text file has no version, so the listed "9.9" is ignored: five equal bytes need nothing,
  // and the next line's other digest does.
  EXPECT_FALSE(reader.NeedUpdate("plain.txt", md5("plain"), "", "", 5, "9.9"));
  EXPECT_TRUE(reader.NeedUpdate("plain.txt", md5("other"), "", "", 5, "9.9"));
}

TEST_F(FileListReaderTest, SkipsNamesThatLeadOutOfTheInstallationAndSaysWhich) {
  fs::create_directories(m_folder / "outside");
  // Takes "escape/x" out of the installation through a link. Its text has no "..", so looking at
  // the name alone can't detect it.
  fs::create_directory_symlink(m_folder / "outside", m_install / "escape");
  updatertest::RecordingMessages messages;
  CFileListReader reader(&messages);
  // Eleven names, one more than the reader keeps, so that the box has to end with a count. The
  // backslash forms show that a backslash separates folders just like a slash, and the references
  // put a line feed, a carriage return and a tab into names.
  const std::string names[] = {"../evil",  "/etc/passwd", "sub/../../evil", "sub\\..\\..\\evil",
                               "\\abs",    "escape/x",    "line&#10;break", "cr&#13;x",
                               "tab&#9;x", ".",           "sub/../.."};
  std::string list = "<update update=\"true\">";
  for (const auto& name : names) list += "<file name=\"" + name + "\" hash=\"x\" size=\"1\"/>";
  list += fileElement("good.dll", "g") + "</update>";
  ASSERT_TRUE(parse(list, reader));
  EXPECT_EQ(entryNames(reader), std::vector<std::string>{"good.dll"});
  // All are counted; the first ones are named, so a hostile list cannot fill the memory or the box.
  EXPECT_EQ(reader.GetRefusedCount(), std::size(names));
  ASSERT_EQ(reader.GetRefusedNames().size(), 10u);
  EXPECT_EQ(reader.GetRefusedNames()[0], "../evil");
  // The tenth name kept is ".", in list order; "sub/../.." is the eleventh and is only counted.
  EXPECT_EQ(reader.GetRefusedNames()[9], ".");
  const auto shown = messages.shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].icon, updater::MessageIcon::Warning);
  // Names from a list are foreign text, so the box must not interpret markup in them.
  EXPECT_TRUE(shown[0].plainText);
  EXPECT_NE(shown[0].text.find("../evil"), std::string::npos);
  // The line feed is shown as "?", so a name can't add lines of its own to the box.
  EXPECT_NE(shown[0].text.find("line?break"), std::string::npos);
  // The expected ending, line feed included, is 13 characters long: eleven refused names less the
  // ten shown leave one.
  EXPECT_EQ(shown[0].text.substr(shown[0].text.size() - 13), "\n(and 1 more)");
  EXPECT_TRUE(fs::is_empty(m_folder / "outside"));
}

// The updater lives in the installation folder: no entry may write what it keeps for
// itself there, whatever way the name takes to it; the product's other files, the updater
// itself among them, and look-alike names stay listed.
TEST_F(FileListReaderTest, NamesOfTheUpdatersOwnFilesAreRefusedAndSaidSo) {
  // The module folder is set outside the reader, so it would outlast this test; it is put back to
  // an empty path right after parsing.
  updater::setModuleFolder(m_install);
  fs::create_directories(m_install / "UpdateBackup");
  fs::create_directory_symlink(m_install / "UpdateBackup", m_install / "sub" / "backups");
  // UpdateTemporaries.list doesn't exist, so this link points to nothing. It must still be
  // recognised as leading to the updater's own file, and the last check makes sure that following
  // it creates nothing.
  fs::create_symlink(m_install / "UpdateTemporaries.list", m_install / "sub" / "record");
  updatertest::RecordingMessages messages;
  CFileListReader reader(&messages);
  const std::string own[] = {"UpdateTemporaries.list",
                             "./UpdateTemporaries.list",
                             "UpdateBackup.db",
                             "UpdateBackup.db-journal",
                             "UpdateBackup.db-wal",
                             "UpdateBackup/bakAb12Cd.tmp",
                             "UpdateBackup\\deeper\\x",
                             "sub/backups/bakAb12Cd.tmp",
                             "sub/record",
                             "UpdateDownload/bin/tool",
                             "filelist.xml",
                             "filelist.xml.sig",
                             "UpdateConfig.xml",
                             "UpdateRun.lock",
                             "qazwsxed/x"};
  // Each is close to an own name without being one: a longer ending, the same file name in another
  // folder, one letter more. A comparison by prefix or by file name alone would refuse them.
  const std::vector<std::string> listed = {"updater", "UpdateTemporaries.list.txt", "sub/UpdateTemporaries.list",
                                           "UpdateBackup.dbx", "UpdateDownloads/x"};
  std::string list = "<update update=\"true\">";
  for (const auto& name : own) list += fileElement(name, "x");
  for (const auto& name : listed) list += fileElement(name, "x");
  ASSERT_TRUE(parse(list + "</update>", reader));
  updater::setModuleFolder({});
  EXPECT_EQ(entryNames(reader), listed);
  EXPECT_EQ(reader.GetRefusedCount(), 0u) << "a name the installation could hold is no unsafe name";
  // Fifteen own names are listed but only the first ten are kept, the same limit as for refused
  // names.
  ASSERT_EQ(reader.GetOwnFileNames().size(), CFileListReader::kNamesKept);
  EXPECT_EQ(reader.GetOwnFileNames()[0], "UpdateTemporaries.list");
  ASSERT_EQ(messages.shown().size(), 1u);
  EXPECT_NE(messages.shown()[0].text.find("name the updater's own files"), std::string::npos)
      << messages.shown()[0].text;
  EXPECT_FALSE(fs::exists(m_install / "UpdateTemporaries.list"));
}

// C1 controls (U+0080 to U+009F) are refused like the other control characters, whether
// the list writes them as characters or as references; U+00A0 and later are names.
TEST_F(FileListReaderTest, NamesWithC1ControlsAreRefused) {
  CFileListReader reader;
  // Covers both ends of the range, U+0080 and U+009F, in hexadecimal and decimal (133 is 0x85),
  // and U+009B as plain UTF-8 bytes. That literal is split because "\x9b2" would be read as one
  // longer escape.
  const std::string refused[] = {"csi&#x9b;2J.dll",
                                 "csi\xc2\x9b"
                                 "2J.dll",
                                 "nel&#133;x.dll", "first&#x80;.dll", "last&#x9F;.dll"};
  const std::vector<std::string> kept = {"nbsp\xc2\xa0x.dll", "caf\xc3\xa9.dll", "ok&#xa0;.dll"};
  std::string list = "<update update=\"true\">";
  for (const auto& name : refused) list += "<file name=\"" + name + "\" hash=\"x\" size=\"1\"/>";
  for (const auto& name : kept) list += fileElement(name, "k");
  ASSERT_TRUE(parse(list + "</update>", reader));
  // The reference "&#xa0;" arrives as the two UTF-8 bytes c2 a0, so written and referenced
  // characters end up the same.
  EXPECT_EQ(entryNames(reader), (std::vector<std::string>{"nbsp\xc2\xa0x.dll", "caf\xc3\xa9.dll", "ok\xc2\xa0.dll"}));
  EXPECT_EQ(reader.GetRefusedCount(), std::size(refused));
}

TEST_F(FileListReaderTest, ANameThatEndsInAFolderInsteadOfAFileIsRefused) {
  fs::create_directories(m_install / "bin");
  // Gives the folder a file of the user's, so "bin" is a real folder with something to lose if an
  // entry were to take its place.
  install("bin/keep.dll", "the user's");
  CFileListReader reader;
  // Each name resolves to a folder: bin itself, or the installation for "bin/.." and "./". None of
  // them leads outside, so a check against escaping alone would let them through; bin/tool shows
  // that files inside the folder remain allowed.
  const std::string names[] = {"bin/", "bin\\", "bin//", "bin/./", "bin/.", "bin/..", "./", "bin\\."};
  std::string list = "<update update=\"true\">";
  for (const auto& name : names) list += "<file name=\"" + name + "\" hash=\"x\" size=\"1\"/>";
  list += fileElement("bin/tool", "t") + "</update>";
  ASSERT_TRUE(parse(list, reader));
  EXPECT_EQ(entryNames(reader), std::vector<std::string>{"bin/tool"});
  EXPECT_EQ(reader.GetRefusedCount(), std::size(names));
}

TEST_F(FileListReaderTest, AHugeListOfRefusedNamesKeepsACountAndAFewNames) {
  updatertest::RecordingMessages messages;
  CFileListReader reader(&messages);
  std::string list = "<update update=\"true\">";
  // Every name leads out of the installation. Keeping all 200000 would let the list decide how
  // much memory is used, so only the count may grow with it.
  for (int i = 0; i < 200000; ++i) list += "<file name=\"../f" + std::to_string(i) + "\" hash=\"x\" size=\"1\"/>";
  for (int i = 0; i < 3; ++i) list += "<file name=\"nosize" + std::to_string(i) + "\" hash=\"x\"/>";
  list += fileElement("good.dll", "g") + "</update>";
  ASSERT_TRUE(parse(list, reader));
  EXPECT_EQ(entryNames(reader), std::vector<std::string>{"good.dll"});
  EXPECT_EQ(reader.GetRefusedCount(), 200000u);
  EXPECT_EQ(reader.GetRefusedNames().size(), CFileListReader::kNamesKept);
  // Refused names and entries without a size share one box, so a bad list interrupts the user
  // once.
  ASSERT_EQ(messages.shown().size(), 1u);
  const std::string text = messages.shown()[0].text;
  // Names 0 to 9 are shown, and 200000 less 10 leaves 199990. The blank line after the count
  // separates this part from the part about sizes.
  EXPECT_NE(text.find("\n../f9\n(and 199990 more)\n\n"), std::string::npos) << text.substr(0, 400);
  EXPECT_NE(text.find("give no size:\nnosize0\nnosize1\nnosize2"), std::string::npos) << text;
  EXPECT_LT(text.size(), 1000u);
}

TEST_F(FileListReaderTest, DamagedListsYieldNothing) {
  const std::string good = "<update update=\"true\"><url address=\"a\"/>" + fileElement("n.dll", "n") + "</update>";
  // The first four are no complete XML document: empty, plain text, cut inside a tag, and two root
  // elements. The others carry a zero character, by reference or as a raw byte, in the changelog,
  // a file name or the address. One zero stands before "/../../x", where code that stops at a zero
  // would see only "n.dll".
  const std::string cases[] = {
      "",
      "not xml at all",
      "<update update=\"true\"><file name=\"n.dll\"",
      "<update update=\"true\"/><second/>",
      "<update update=\"true\"><changelog>a&#0;b</changelog>" + fileElement("n.dll", "n") + "</update>",
      "<update update=\"true\"><file name=\"n.dll&#x00;/../../x\" hash=\"\"/></update>",
      "<update update=\"true\"><url address=\"a&#000;\"/></update>",
      std::string("<update update=\"true\"><url address=\"a\0b\"/></update>", 51),
  };
  for (const auto& text : cases) {
    CFileListReader reader;
    EXPECT_FALSE(parse(text, reader)) << text;
    // The address must be empty even where the damage comes after a readable url, so nothing from
    // a rejected list reaches the caller.
    EXPECT_EQ(m_address, "");
    EXPECT_TRUE(reader.GetEntries().empty());
    EXPECT_EQ(reader.GetChangeLog(), "");
  }
  CFileListReader missing;
  EXPECT_FALSE(missing.Parse(m_folder / "missing.xml", m_address, m_port, m_path));
  // A list beyond the size limit is refused unread.
  std::ofstream(m_folder / "huge.xml") << good;
  // Truncating to a larger size extends the file with zero bytes and needs no data written. The
  // result is one byte over the limit, the smallest size that must be refused.
  ASSERT_EQ(::truncate((m_folder / "huge.xml").c_str(), CFileListReader::kMaxListBytes + 1), 0);
  CFileListReader huge;
  EXPECT_FALSE(huge.Parse(m_folder / "huge.xml", m_address, m_port, m_path));
}

TEST_F(FileListReaderTest, NestingIsReadUpToTheXmlDepthLimitAndRefusedBeyondItWithoutExhaustingTheStack) {
  // Puts the given number of nested elements inside the changelog, followed by an ordinary entry.
  // With 200 levels both the inner text and the entry after it must still be read.
  const auto listNested = [&](int depth) {
    std::string nested;
    for (int i = 0; i < depth; ++i) nested += "<a>";
    nested += "deep";
    for (int i = 0; i < depth; ++i) nested += "</a>";
    return "<update update=\"true\"><changelog>" + nested + "</changelog>" + fileElement("n.dll", "n") + "</update>";
  };
  CFileListReader reader;
  ASSERT_TRUE(parse(listNested(200), reader));
  EXPECT_EQ(reader.GetChangeLog(), "deep");
  EXPECT_EQ(entryNames(reader), std::vector<std::string>{"n.dll"});

  CFileListReader tooDeep;
  // 300000 levels would exhaust the stack of a reader that recursed once per level, so a plain
  // false shows that the depth is limited first.
  EXPECT_FALSE(parse(listNested(300000), tooDeep));
}

TEST_F(FileListReaderTest, ListsInUtf16AreRead) {
  const std::string text = "<update update=\"true\">" + fileElement("n.dll", "n") + "</update>";
  // The two bytes are the little-endian byte order mark. The list has no XML declaration, so the
  // mark is what announces the encoding.
  std::string utf16 = "\xff\xfe";
  // The text is pure ASCII, so each character becomes its own byte followed by a zero high byte.
  for (char c : text) {
    utf16 += c;
    utf16 += '\0';
  }
  CFileListReader reader;
  ASSERT_TRUE(parse(utf16, reader));
  EXPECT_EQ(entryNames(reader), std::vector<std::string>{"n.dll"});
}

TEST_F(FileListReaderTest, ReadsActionsInOrderWithTheirDefaults) {
  CFileListReader reader;
  // Six pre-actions are listed and three remain: "Batch" has the wrong case, the first "register"
  // has no content, and one has no type. The others keep their order.
  const std::string list =
      "<update update=\"true\"><file name=\"sub/a.dll\" hash=\"h\" size=\"1\">"
      "<pre-action><action type=\"commandline\">echo {%ItemPath%}</action>"
      "<action type=\"Batch\">ignored: names are case-sensitive</action>"
      "<action type=\"register\"></action>"
      "<action type=\"register\">x</action>"
      "<action>no type</action>"
      "<action type=\"msgbox\" wait=\"false\" showwindows=\"TRUE\">hello</action></pre-action>"
      "<post-action><action type=\"ruby\" wait=\"no\">puts 1</action></post-action>"
      "</file></update>";
  ASSERT_TRUE(parse(list, reader));
  ASSERT_EQ(reader.GetEntries().size(), 1u);
  const UpdateFileEntry& entry = *reader.GetEntries()[0];
  EXPECT_FALSE(entry.skipIfExists);
  EXPECT_EQ(entry.listRow, -1);
  ASSERT_EQ(entry.preActions.size(), 3u);
  EXPECT_EQ(entry.preActions[0].type, updater::kActionCommandLine);
  // The first action gives neither attribute, so it shows the defaults: wait for it, and keep its
  // window hidden.
  EXPECT_TRUE(entry.preActions[0].wait);
  EXPECT_EQ(entry.preActions[0].showCommand, updater::kShowHidden);
  // The action carries its entry's name as listed, while {%ItemPath%} in the content is not
  // checked here.
  EXPECT_EQ(entry.preActions[0].itemPath, "sub/a.dll");
  EXPECT_EQ(entry.preActions[1].type, updater::kActionRegister);
  EXPECT_EQ(entry.preActions[1].content, "x");
  EXPECT_EQ(entry.preActions[2].type, updater::kActionMessage);
  EXPECT_FALSE(entry.preActions[2].wait);
  // "TRUE" turns the window on, so this flag ignores letter case although the action types don't.
  EXPECT_EQ(entry.preActions[2].showCommand, updater::kShowNormal);
  ASSERT_EQ(entry.postActions.size(), 1u);
  EXPECT_EQ(entry.postActions[0].type, updater::kActionRuby);
  // wait="no" switches waiting off just as "false" does.
  EXPECT_FALSE(entry.postActions[0].wait);

  // The numbers are fixed values a type name must map to, and 0 means unknown. The name has to
  // match exactly: a capital letter or a trailing blank is enough to miss.
  const std::pair<const char*, int> names[] = {{"commandline", 1}, {"msgbox", 2}, {"batch", 3},    {"vbs", 4},
                                               {"js", 5},          {"ruby", 6},   {"register", 7}, {"unregister", 8},
                                               {"Ruby", 0},        {"", 0},       {"batch ", 0}};
  for (const auto& [name, type] : names) EXPECT_EQ(CFileListReader::LookupActionType(name), type) << name;
}

TEST_F(FileListReaderTest, RandomlyDamagedListsNeverEscapeOrCrash) {
  install("keep.dll", "keep");
  // keep.dll is installed but listed with other content, so it counts as needing an update; the
  // final check shows that reading the list doesn't touch it.
  const std::string good =
      "<update update=\"true\"><url address=\"a\" port=\"1\" path=\"/p/\"/>"
      "<changelog>log</changelog>" +
      fileElement("keep.dll", "changed") + fileElement("sub/x.dll", "x") +
      "<file name=\"y\"><pre-action><action type=\"batch\">b</action></pre-action></file>"
      "</update>";
  std::mt19937 random(1234);
  for (int round = 0; round < 300; ++round) {
    std::string text = good;
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < edits; ++i) {
      const std::size_t at = random() % text.size();
      // Characters that form paths, markup and references, so that edits often hit something the
      // reader has to decide on. Each edit replaces one byte, which keeps the length and leaves
      // the text non-empty.
      const char bytes[] = {'.', '/', '\\', '<', '>', '"', '&', '\0', '\n', '#', 'x', '0'};
      text[at] = bytes[random() % sizeof bytes];
    }
    CFileListReader reader;
    // The result is ignored, because a damaged list may be accepted or refused; what matters is
    // that no entry it yields is dangerous.
    parse(text, reader);
    for (const auto& entry : reader.GetEntries()) {
      // Normalising first resolves inner steps, so "sub/../../x" becomes "../x" and is caught,
      // while "sub/../x" is harmless. The position 0 limits the search to the start of the name.
      EXPECT_EQ(fs::path(entry->name).lexically_normal().string().rfind("..", 0), std::string::npos) << text;
      EXPECT_EQ(entry->name.find('\0'), std::string::npos);
    }
  }
  EXPECT_EQ(qvtest::readFile(m_install / "keep.dll"), "keep");
}

}  // namespace
