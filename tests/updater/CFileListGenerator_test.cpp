// The file-list generator over real folder trees, checked against md5sum, stat and xmllint.

#include "updater/CFileListGenerator.h"

#include "platform/VersionInfo.h"
#include "tests/updater/FileListToolsTesting.h"
#include "updater/CUpdateConfig.h"

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using toolstest::namesOf;
using toolstest::quoted;
using toolstest::readEntries;
using toolstest::shell;
using toolstest::writeFile;

namespace {

// Each test lays out files under m_module, writes a configuration, runs the generator and parses
// the list it saved. The two helpers below put the result before independent tools, so the
// expected digests and times are not computed by the code under test.
class CFileListGeneratorTest : public toolstest::FileListToolsFixture {
 protected:
  // Each entry's digest, size, date and time as md5sum, stat and date see the file.
  void expectEntriesAgreeWithTheShellTools(const fs::path& scanned) {
    // An empty list would pass this loop unchecked, so the callers also check which entries there
    // are.
    for (const toolstest::ListEntry& entry : readEntries(list())) {
      const std::string file = quoted((scanned / entry.attribute("name")).string());
      SCOPED_TRACE(entry.attribute("name"));
      // md5sum reads standard input, so the file's name, which may hold quotes or spaces, cannot
      // affect its output. The first 32 characters are the hex digest.
      EXPECT_EQ(entry.attribute("hash"), shell("md5sum < " + file + " | cut -c1-32 | tr -d '\\n'"));
      // With -L, stat follows links, so an entry such as link.dll is compared with the file it
      // leads to.
      EXPECT_EQ(entry.attribute("size"), shell("stat -L -c %s " + file + " | tr -d '\\n'"));
      // The dash in %-m and its like drops leading zeros: 9 March, 07:05:03 is written as 3-9 and
      // 7:5:3.
      const std::string when = shell("date -d @$(stat -L -c %Y " + file + ") '+%Y-%-m-%-d %-H:%-M:%-S' | tr -d '\\n'");
      EXPECT_EQ(entry.attribute("date") + " " + entry.attribute("time"), when);
    }
  }
  void expectValidForXmllint() {
    int status = -1;
    // The redirection brings xmllint's complaints into the output, which then explains a failed
    // check.
    const std::string output = shell("xmllint --noout " + quoted(list().string()) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << output;
  }
};

TEST_F(CFileListGeneratorTest, ListsATreeAsMd5sumStatAndXmllintSeeIt) {
  const fs::path tree = m_module / "tree";
  writeFile(tree / "a.dll", "alpha");
  // 70000 bytes is more than 64 KiB, so a digest read through a buffer of that size or less needs
  // several rounds.
  writeFile(tree / "bin" / "b.exe", std::string(70000, 'b'));
  writeFile(tree / "empty.txt", "");
  // The hidden file is missing from the expected names, yet the file inside the hidden folder
  // .config is there: the leading dot counts for files, not for folders on the way.
  writeFile(tree / ".hidden.dll", "hidden");
  writeFile(tree / ".config" / "c.dll", "in a hidden folder");
  writeFile(tree / "we ird & <name> 'q' \"d\".txt", "odd");
  writeFile(tree / "na\xc3\xafve \xc3\xbc.txt", "utf-8");
  writeFile(tree / "\xff\xfe.txt", "latin-1 name");
  // Opening a pipe for reading waits for a writer, so a scan that tried to read it would hang
  // here.
  ASSERT_EQ(::mkfifo((tree / "pipe").c_str(), 0600), 0);
  fs::create_symlink("a.dll", tree / "link.dll");
  // A link to a file is listed under its own name; one whose target is missing is dropped without
  // failing the run.
  fs::create_symlink("missing", tree / "dangling.dll");
  fs::create_directory_symlink("..", tree / "bin" / "up");  // back to the scanned folder
  // This link leaves the scanned folder and is followed, with its file listed under tree/side. The
  // link up, which leads back to tree, must add no second set of names such as tree/bin/up/a.dll.
  fs::create_directory_symlink(m_module / "outside", tree / "side");
  writeFile(m_module / "outside" / "s.dll", "reached through a side link");
  writeConfig(
      "file='./filelist.xml' scanpath='tree' recurse='true' include='*' remote_ip='10.0.0.1' "
      "remote_port='8080' remote_path='/qv/'");

  ASSERT_TRUE(generate());
  expectValidForXmllint();
  EXPECT_EQ(namesOf(readEntries(list())),
            (std::vector<std::string>{"tree/.config/c.dll", "tree/a.dll", "tree/bin/b.exe", "tree/link.dll",
                                      "tree/na\xc3\xafve \xc3\xbc.txt", "tree/side/s.dll",
                                      "tree/we ird & <name> 'q' \"d\".txt"}));
  expectEntriesAgreeWithTheShellTools(m_module);
  // The root says update='false', the url comes first with its three attributes in order.
  EXPECT_EQ(shell("xmllint --xpath 'string(/update/@update)' " + quoted(list().string()) + " | tr -d '\\n'"), "false");
  EXPECT_EQ(shell("xmllint --xpath 'name(/update/*[1])' " + quoted(list().string()) + " | tr -d '\\n'"), "url");
  EXPECT_NE(qvtest::readFile(list()).find("<url address=\"10.0.0.1\" port=\"8080\" path=\"/qv/\""), std::string::npos);
  // No changelog is configured, so the word must not appear at all, not even as an empty element
  // or attribute.
  EXPECT_EQ(qvtest::readFile(list()).find("changelog"), std::string::npos);
}

TEST_F(CFileListGeneratorTest, ASparseFileBeyondFourGibibytesGetsItsFullSizeAndDigest) {
  writeFile(m_module / "data" / "big.bin", "");
  // truncate extends the file without writing data, so 5 GiB of zeros take hardly any disk space,
  // though the digest still has to read them all.
  ASSERT_EQ(::truncate((m_module / "data" / "big.bin").c_str(), 5368709120LL), 0);
  writeConfig("scanpath='.\\data' include='*.bin'");
  ASSERT_TRUE(generate());
  const auto entries = readEntries(list());
  ASSERT_EQ(entries.size(), 1u);
  // XML gives attributes no order, but this test fixes the one written. A file without a version
  // has no ver attribute at the end.
  std::vector<std::string> order;
  for (const auto& [name, value] : entries[0].attributes) order.push_back(name);
  EXPECT_EQ(order, (std::vector<std::string>{"name", "hash", "date", "time", "size"}));
  EXPECT_EQ(entries[0].attribute("name"), "data/big.bin");
  EXPECT_EQ(entries[0].attribute("size"), "5368709120");
  expectEntriesAgreeWithTheShellTools(m_module);
}

TEST_F(CFileListGeneratorTest, PatternsAndExcludeRulesChooseTheFiles) {
  for (const char* name : {"a.dll", "b.EXE", "setup.exe", "readme.txt", "bin/a.dll", "bin/c.dll", "lib/a.dll",
                           "obj/d.dll", "src/obj/e.dll", ".git/f.dll", "Bin2/g.dll"})
    writeFile(m_module / "scan" / name, name);
  // The rules ignore case: SCAN/BIN/C.DLL hits scan/bin/c.dll, and scan/bin2 hits Bin2. With
  // position any, a.dll is dropped in every folder; the plain a.dll rule names a path outside scan
  // and so hits nothing here.
  const std::string rules =
      "<exclude><file>SCAN/BIN/C.DLL</file><file position='any'>a.dll</file><file>a.dll</file>"
      "<directory position='any'>obj</directory><directory position='any'>.git</directory>"
      "<directory>scan/bin2</directory></exclude>";
  // All cases share the rules above and differ in the scan attributes. In the second, the rules
  // remove every DLL and the exclude attribute removes setup.exe, which leaves b.EXE, matched by
  // *.exe despite its case. In the third, setup.exe is back because that attribute is absent, and
  // without recurse no subfolder is entered.
  struct Case {
    const char* attributes;
    std::vector<std::string> names;
  } cases[] = {
      {"scanpath='scan' recurse='true'", {}},  // no include: nothing at all
      {"scanpath='scan' include='*.dll;*.exe' exclude='setup.exe' recurse='true'", {"scan/b.EXE"}},
      {"scanpath='scan' include='*.*'", {"scan/b.EXE", "scan/readme.txt", "scan/setup.exe"}},
      {"scanpath='./scan/' include='*.txt'", {"scan/readme.txt"}},
      {"scanpath='missing' include='*'", {}},
  };
  for (const Case& c : cases) {
    writeConfig(c.attributes, rules);
    // A missing folder or an absent include is no error: the call succeeds and writes a list
    // without entries.
    ASSERT_TRUE(generate()) << c.attributes;
    EXPECT_EQ(namesOf(readEntries(list())), c.names) << c.attributes;
  }
  // Without the position="any" rule, only the exact relative name is left out.
  writeConfig("scanpath='.\\scan' include='*.dll' recurse='true'", "<exclude><file>scan/bin/a.dll</file></exclude>");
  // The rule uses slashes and no leading dot, while the scan path is .\scan, so both must be
  // brought to one form before they are compared. The a.dll files in scan and scan/lib stay.
  ASSERT_TRUE(generate());
  EXPECT_EQ(namesOf(readEntries(list())),
            (std::vector<std::string>{"scan/.git/f.dll", "scan/Bin2/g.dll", "scan/a.dll", "scan/bin/c.dll",
                                      "scan/lib/a.dll", "scan/obj/d.dll", "scan/src/obj/e.dll"}));
}

TEST_F(CFileListGeneratorTest, CodecopyAndExtensionRulesFillTheEntries) {
  writeFile(m_module / "bin" / "a.dll", "a");
  writeFile(m_module / "b.dll", "b");
  writeFile(m_module / "README", "no extension");
  // Without a scanpath the updater's own folder is scanned, which is why UpdateConfig.xml itself
  // turns up among the entries.
  writeConfig("recurse='true' include='*'",
              "<codecopy><file name='BIN/A.DLL'><!--by hand--><pre-action><action type='run' param='x'/></pre-action>"
              "</file><file name='bin/a.dll'><never/></file></codecopy>"
              "<rules><file type='.DLL'><pre-action><action type='msgbox'/></pre-action>"
              "<post-action><action type='delete'/></post-action></file>"
              "<file><post-action><action type='chmod'/></post-action></file></rules>");
  ASSERT_TRUE(generate());
  const auto entries = readEntries(list());
  // The names stand in byte order, capitals before small letters, and the indexes below rely on
  // it.
  ASSERT_EQ(namesOf(entries), (std::vector<std::string>{"README", "UpdateConfig.xml", "b.dll", "bin/a.dll"}));
  // A rule without a type applies to files without an extension, not to all files: README gets its
  // action, but UpdateConfig.xml gets none.
  EXPECT_EQ(entries[0].inner, "<post-action><action type=\"chmod\"/></post-action>");
  EXPECT_EQ(entries[1].inner, "");
  EXPECT_EQ(entries[2].inner,
            "<pre-action><action type=\"msgbox\"/></pre-action><post-action><action type=\"delete\"/></post-action>");
  // The codecopy content comes first, its XML comment included, and the DLL rule is merged in:
  // msgbox joins the existing pre-action, and a post-action is added because there was none. The
  // second codecopy entry for the same file is ignored, so no never element appears.
  EXPECT_EQ(entries[3].inner,
            "<!--by hand--><pre-action><action type=\"run\" param=\"x\"/><action type=\"msgbox\"/></pre-action>"
            "<post-action><action type=\"delete\"/></post-action>");
}

TEST_F(CFileListGeneratorTest, VersionsComeFromTheFilesOwnVersionNote) {
  fs::copy_file(QV_STAMPED_LIBRARY, m_module / "stamped.so");
  writeFile(m_module / "plain.txt", "no version");
  writeConfig("include='stamped.so;plain.txt'");
  ASSERT_TRUE(generate());
  const auto entries = readEntries(list());
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].attribute("name"), "plain.txt");
  // A file without a version is still listed; its ver reads as empty.
  EXPECT_FALSE(entries[0].attribute("ver").size());
  const std::string version = platform::updater::GetFileVersionString(m_module / "stamped.so");
  // Without this guard, a library that yielded no version would let two empty strings agree in the
  // next check.
  ASSERT_FALSE(version.empty());
  EXPECT_EQ(entries[1].attribute("ver"), version);
  EXPECT_EQ(entries[1].attributes.back().first, "ver");
}

TEST_F(CFileListGeneratorTest, OutputPathsAndAFailedSaveLeaveNoPartialList) {
  writeFile(m_module / "a.txt", "a");
  // The default and a backslashed path both name the list in the updater's folder.
  for (const char* attributes : {"include='*.txt'", "file=' .\\lists\\..\\filelist.xml ' include='*.txt'"}) {
    writeConfig(attributes);
    // The second value is trimmed, its backslashes become slashes, and lists/.. cancels out,
    // although no folder named lists exists.
    CUpdateConfig config(m_module / "UpdateConfig.xml");
    EXPECT_EQ(CFileListGenerator::OutputPath(config, m_module), m_module / "filelist.xml") << attributes;
  }
  // An absolute scan path gives absolute names.
  writeConfig("include='*.txt' scanpath=" + quoted(m_module.string()));
  // The list itself still goes to its default place; only the names inside it turn absolute.
  ASSERT_TRUE(generate());
  EXPECT_EQ(namesOf(readEntries(list())), std::vector<std::string>{m_module.string() + "/a.txt"});

  // A folder in the list's place, and a list in a missing folder: false, with a reason.
  const std::string before = qvtest::readFile(list());
  for (const char* file : {"blocked.xml", "no/such/folder/list.xml"}) {
    // The folder inside keeps blocked.xml from being empty, so a plain rename or remove cannot put
    // a file in its place.
    fs::create_directories(m_module / "blocked.xml" / "inside");
    writeConfig(std::string("include='*.txt' file='") + file + "'");
    std::string error;
    EXPECT_FALSE(generate(&error)) << file;
    // The reason must come through the error string in both rounds; it is declared inside the loop
    // so that the first text cannot satisfy the second check.
    EXPECT_NE(error.find("could not be written"), std::string::npos) << error;
  }
  EXPECT_TRUE(fs::is_directory(m_module / "blocked.xml" / "inside"));
  // The list saved earlier in this test survives both failures byte for byte, and the missing
  // parent folders are not created.
  EXPECT_EQ(qvtest::readFile(list()), before);
  EXPECT_FALSE(fs::exists(m_module / "no"));
}

TEST_F(CFileListGeneratorTest, UnreadableFilesAreLeftOut) {
  // Permission bits do not stop root, who would find locked.txt in the list.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  writeFile(m_module / "locked.txt", "secret");
  writeFile(m_module / "open.txt", "open");
  fs::permissions(m_module / "locked.txt", fs::perms::none);
  writeConfig("include='*.txt'");
  ASSERT_TRUE(generate());
  EXPECT_EQ(namesOf(readEntries(list())), std::vector<std::string>{"open.txt"});
}

TEST_F(CFileListGeneratorTest, NamesWithControlCharactersAreLeftOutWithAWarning) {
  const fs::path tree = m_module / "tree";
  // C1 controls (U+009B, U+0085, U+0080) too, in well-formed UTF-8; U+00A0 is no control.
  for (const char* name : {"ctl\x01name.txt", "new\nline.txt", "tab\tname.txt", "del\x7fname.txt", "esc\x1b[1m.txt",
                           "csi\xc2\x9b"
                           "2J.txt",
                           "nel\xc2\x85line.txt", "pad\xc2\x80.txt"})
    writeFile(tree / name, "x");
  // The inner file's own name is harmless, but its listed name includes the folder, so it has to
  // go as well.
  writeFile(tree / "dir\x02" / "inner.txt", "in a folder with such a name");
  writeFile(tree / "fine.txt", "fine");
  // U+00A0 is the bytes C2 A0, just past the C1 range that ends at U+009F, so a check on the lead
  // byte C2 alone would wrongly drop it.
  writeFile(tree / "nbsp\xc2\xa0name.txt", "fine too");
  writeConfig("scanpath='tree' recurse='true' include='*'");
  std::vector<std::string> warnings;
  ASSERT_TRUE(generate(nullptr, &warnings));
  // One such name would make the whole list something XML readers refuse.
  expectValidForXmllint();
  EXPECT_EQ(namesOf(readEntries(list())), (std::vector<std::string>{"tree/fine.txt", "tree/nbsp\xc2\xa0name.txt"}));
  const std::string leftOut = "Left out, its name holds a control character: ";
  // Each control character turns into one question mark, even the two-byte C2 9B, so the warning
  // itself carries none of them.
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          leftOut + "tree/csi?2J.txt", leftOut + "tree/ctl?name.txt", leftOut + "tree/del?name.txt",
                          leftOut + "tree/dir?/inner.txt", leftOut + "tree/esc?[1m.txt", leftOut + "tree/nel?line.txt",
                          leftOut + "tree/new?line.txt", leftOut + "tree/pad?.txt", leftOut + "tree/tab?name.txt"}));
}

TEST_F(CFileListGeneratorTest, NamesThatAreNotUtf8AreLeftOutAndToldWithoutAByteATerminalWouldObey) {
  const fs::path tree = m_module / "tree";
  // Latin-1 bytes, with an escape sequence and a C1 control that a terminal would obey.
  for (const char* name : {"esc\xff\x1b[31mRED.txt", "caf\xe9.txt",
                           "csi\xc2\x9b"
                           "2J\xfe.txt",
                           "cut\xe2\x82.txt"})
    writeFile(tree / name, "x");
  writeFile(tree / "caf\xc3\xa9.txt", "UTF-8 is fine");
  writeConfig("scanpath='tree' include='*'");
  std::vector<std::string> warnings;
  ASSERT_TRUE(generate(nullptr, &warnings));
  expectValidForXmllint();
  EXPECT_EQ(namesOf(readEntries(list())), std::vector<std::string>{"tree/caf\xc3\xa9.txt"});
  const std::string leftOut = "Left out, its name is not UTF-8: ";
  // Bytes that are not UTF-8 are shown as hex, such as \xe9, while control characters become
  // question marks. Names with both faults are told once, for their encoding.
  EXPECT_EQ(warnings,
            (std::vector<std::string>{leftOut + "tree/caf\\xe9.txt", leftOut + "tree/csi?2J\\xfe.txt",
                                      leftOut + "tree/cut\\xe2\\x82.txt", leftOut + "tree/esc\\xff?[31mRED.txt"}));
}

TEST_F(CFileListGeneratorTest, EachUnreadableFileLeftOutIsToldOnItsOwnLine) {
  // Returns a reason when the folder cannot be set up for the run below; the test is then skipped,
  // not failed.
  if (const auto why = useModuleFolderOthersCanReach()) GTEST_SKIP() << *why;
  const fs::path tree = m_module / "tree";
  writeFile(tree / "locked.txt", "secret");
  writeFile(tree / "sub" / "locked too.txt", "secret");
  writeFile(tree / "open.txt", "open");
  writeFile(tree / "empty.txt", "");  // left out as a matter of course, without a word
  fs::permissions(tree / "locked.txt", fs::perms::none);
  fs::permissions(tree / "sub" / "locked too.txt", fs::perms::none);
  writeConfig("scanpath='tree' recurse='true' include='*.txt'");
  // The locked files are only unreadable to a user bound by permission bits, so this run does not
  // go through the plain generate().
  const auto warnings = generateUnprivileged();
  ASSERT_TRUE(warnings.has_value());
  EXPECT_EQ(namesOf(readEntries(list())), std::vector<std::string>{"tree/open.txt"});
  // The wording of the error comes from the standard library and can differ between systems, so it
  // is asked for here and not spelled out.
  const std::string why = std::make_error_code(std::errc::permission_denied).message();
  EXPECT_EQ(*warnings,
            (std::vector<std::string>{"Left out, it cannot be read (" + why + "): tree/locked.txt",
                                      "Left out, it cannot be read (" + why + "): tree/sub/locked too.txt"}));
}

TEST_F(CFileListGeneratorTest, AListWithoutAnyFileSaysSoAndHowTheFilesAreChosen) {
  writeFile(m_module / "payload" / "a.dll", "a");
  const std::vector<std::string> configurations = {
      "scanpath='payload' include=''",       // the shipped default takes no file
      "scanpath='missing' include='*'",      // a folder that is not there
      "scanpath='payload' include='*.exe'",  // nothing matches
  };
  for (const std::string& configuration : configurations) {
    writeConfig(configuration);
    std::vector<std::string> warnings;
    // A list without entries still counts as success and is saved; the single warning is what
    // tells the user.
    ASSERT_TRUE(generate(nullptr, &warnings)) << configuration;
    EXPECT_TRUE(readEntries(list()).empty());
    ASSERT_EQ(warnings.size(), 1u) << configuration;
    // A find result of 0 means the warning begins with this text, not merely that it contains it.
    EXPECT_EQ(warnings[0].find("The file list " + list().string() + " holds no file: nothing in \""), 0u)
        << warnings[0];
    // Besides the configured path, the warning names the folder it was resolved against, which
    // shows where a relative path led.
    EXPECT_NE(warnings[0].find("(read from " + m_module.string() + ")"), std::string::npos) << warnings[0];
  }
  // The counterpart: once a pattern matches a.dll, the warning must be gone.
  writeConfig("scanpath='payload' include='*.dll'");
  std::vector<std::string> warnings;
  ASSERT_TRUE(generate(nullptr, &warnings));
  EXPECT_TRUE(warnings.empty());
}

}  // namespace
