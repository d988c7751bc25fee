// Merging a generated list into a published one: by exact name, in place, never removing.

#include "updater/CFileListMerger.h"

#include "tests/updater/FileListToolsTesting.h"

#include <random>
#include <sys/stat.h>

namespace fs = std::filesystem;
using toolstest::namesOf;
using toolstest::readEntries;
using toolstest::writeFile;

namespace {

// Each entry stands for one case against kGenerated: a.dll has the same hash but another date,
// b.dll another hash, old.dll no counterpart, v.dll loses its version, w.dll gains one, and
// Bin/a.dll differs from a generated name only in letter case. The comments, changelog and extra
// attribute are there to be found again after the merge.
constexpr const char* kPublished =
    "<?xml version='1.0' encoding='UTF-8'?>\n"
    "<!-- published by hand -->\n"
    "<update update='true' extra='kept'>\n"
    "  <url address='h' port='80' path='/p/'/>\n"
    "  <changelog>Fixes &amp; more</changelog>\n"
    "  <file name='a.dll' hash='1' date='2000-1-1' time='1:1:1' size='1'><pre-action><action "
    "type='by-hand'/></pre-action></file>\n"
    "  <file name='b.dll' hash='2' size='2'><post-action><action type='by-hand'/></post-action></file>\n"
    "  <file name='old.dll' hash='3'/>\n"
    "  <file name='v.dll' hash='4' ver='1.0'/>\n"
    "  <file name='w.dll' hash='5'/>\n"
    "  <file name='Bin/a.dll' hash='6'/>\n"
    "  <!-- a note -->\n"
    "</update>\n";

constexpr const char* kGenerated =
    "<?xml version='1.0' encoding='UTF-8'?>\n"
    "<update update='false'><url address='' port='' path=''/>"
    "<file name='a.dll' hash='1' date='2026-1-1' time='2:2:2' size='9'/>"
    "<file name='b.dll' hash='22' size='3'><pre-action><action type='from-rules'/></pre-action></file>"
    "<file name='c.dll' hash='7' size='4'/>"
    "<file name='v.dll' hash='4'/>"
    "<file name='w.dll' hash='5' ver='2.0'/>"
    "<file name='bin/a.dll' hash='6'/>"
    "</update>\n";

class CFileListMergerTest : public toolstest::FileListToolsFixture {
 protected:
  // The base set-up runs first, since both writes go into the inherited m_module folder. Tests
  // that need another list overwrite these files afterwards.
  void SetUp() override {
    FileListToolsFixture::SetUp();
    writeFile(m_module / "filelist.xml", kGenerated);
    writeFile(m_module / "published.xml", kPublished);
  }
  // Builds a new merger for each call, so a repeated merge can rely only on what is on disk. The
  // error text is copied after success as well as failure, and a caller that passes no pointer
  // ignores it.
  bool merge(const fs::path& target, std::string* error = nullptr) {
    CFileListMerger merger("./filelist.xml", m_module);
    const bool done = merger.Merge(target);
    if (error) *error = merger.Error();
    return done;
  }
};

TEST_F(CFileListMergerTest, ChangedEntriesAreReplacedInPlaceNewOnesAppendedAndTheRestKept) {
  ASSERT_TRUE(merge("published.xml"));  // relative to the updater's folder
  const fs::path published = m_module / "published.xml";
  const auto entries = readEntries(published);
  // The six published names keep their order, and the two unmatched ones follow in the order of
  // the generated list. Bin/a.dll and bin/a.dll both appear because names are compared with letter
  // case.
  EXPECT_EQ(namesOf(entries), (std::vector<std::string>{"a.dll", "b.dll", "old.dll", "v.dll", "w.dll", "Bin/a.dll",
                                                        "c.dll", "bin/a.dll"}));
  // a.dll: same hash and version, kept whole (its date, size and hand-written action).
  EXPECT_EQ(entries[0].attribute("date"), "2000-1-1");
  // The fixture quotes attributes with ' but the entry is read back with double quotes, so the
  // expected text can't be copied from kPublished.
  EXPECT_EQ(entries[0].inner, "<pre-action><action type=\"by-hand\"/></pre-action>");
  // b.dll: another hash, the generated entry in its place, the hand-written action gone.
  EXPECT_EQ(entries[1].attribute("hash"), "22");
  EXPECT_EQ(entries[1].inner, "<pre-action><action type=\"from-rules\"/></pre-action>");
  // A version removed or added replaces the entry too.
  EXPECT_EQ(entries[3].attribute("ver"), "");
  // Both lists give v.dll the hash 4 and w.dll the hash 5, so the version alone decides here:
  // '1.0' against none, and none against '2.0'.
  EXPECT_EQ(entries[4].attribute("ver"), "2.0");
  EXPECT_EQ(entries[5].attribute("hash"), "6");

  // Everything else of the target stays.
  const std::string text = qvtest::readFile(published);
  // These strings follow the form the merged list is written in, with double quotes and a space
  // before "/>", not the form in kPublished. The root still says "true" although the generated
  // list says 'false'.
  for (const char* kept :
       {"<!-- published by hand -->", "<update update=\"true\" extra=\"kept\">",
        "<url address=\"h\" port=\"80\" path=\"/p/\" />", "<changelog>Fixes &amp; more</changelog>", "<!-- a note -->"})
    EXPECT_NE(text.find(kept), std::string::npos) << kept;
  // Starts at a failing value, so the check can't pass unless the shell helper stores a real exit
  // status of 0.
  int status = -1;
  toolstest::shell("xmllint --noout " + toolstest::quoted(published.string()), &status);
  EXPECT_EQ(status, 0);
  // The generated list stays on disk, untouched.
  EXPECT_EQ(qvtest::readFile(m_module / "filelist.xml"), kGenerated);
}

TEST_F(CFileListMergerTest, MergingTheSameListAgainChangesNothingNamelessEntriesIncluded) {
  // The nameless entry has the same hash and size as b.dll, yet it must not be taken for it. It
  // comes before c.dll here, so it is also appended before c.dll.
  writeFile(m_module / "filelist.xml",
            "<?xml version='1.0' encoding='UTF-8'?>\n<update update='false'><url address='' port='' path=''/>"
            "<file hash='2' size='2'/><file name='c.dll' hash='7' size='4'/>"
            "</update>\n");
  ASSERT_TRUE(merge("published.xml"));
  const std::string once = qvtest::readFile(m_module / "published.xml");
  // The first merge adds the entry without a name, once.
  EXPECT_EQ(namesOf(readEntries(m_module / "published.xml")),
            (std::vector<std::string>{"a.dll", "b.dll", "old.dll", "v.dll", "w.dll", "Bin/a.dll", "", "c.dll"}));
  // These are the second and third merges, hence the "again + 2" in the message. A nameless entry
  // that failed to match itself would be appended anew each time and the bytes would differ from
  // the first result.
  for (int again = 0; again < 2; ++again) {
    ASSERT_TRUE(merge("published.xml"));
    EXPECT_EQ(qvtest::readFile(m_module / "published.xml"), once) << "merge " << again + 2;
  }
}

TEST_F(CFileListMergerTest, ALinkedTargetIsRewrittenWhereItPointsWithItsMode) {
  fs::create_directories(m_module / "www");
  fs::rename(m_module / "published.xml", m_module / "www" / "list.xml");
  // The mode is set explicitly so that the later check doesn't depend on the umask of the process
  // running the tests.
  fs::permissions(m_module / "www" / "list.xml", fs::perms(0644));
  // The link text is relative, and such a link is resolved from the folder that holds it, here
  // m_module.
  fs::create_symlink("www/list.xml", m_module / "published.xml");
  ASSERT_TRUE(merge(m_module / "published.xml"));
  EXPECT_TRUE(fs::is_symlink(m_module / "published.xml"));
  EXPECT_EQ(namesOf(readEntries(m_module / "www" / "list.xml")).back(), "bin/a.dll");
  struct stat info {};
  ASSERT_EQ(::stat((m_module / "www" / "list.xml").c_str(), &info), 0);
  // The mask drops the file type bits and keeps the permission, set-id and sticky bits, so a stray
  // special bit would fail the test too.
  EXPECT_EQ(info.st_mode & 07777, 0644u);
}

TEST_F(CFileListMergerTest, BadTargetsAndListsLeaveEverythingAsItWas) {
  // The cut falls just before old.dll, so a.dll and b.dll are complete while the root element is
  // never closed. A merge that accepted the readable part would lose the remaining entries.
  const std::string truncated = std::string(kPublished).substr(0, std::string(kPublished).find("<file name='old"));
  // One bad target with the text its error must contain. Since an empty content means "create no
  // file", the empty.xml case uses a single space instead.
  struct Case {
    const char* target;
    std::string content;  // "" leaves the target missing
    const char* reason;
  } cases[] = {
      {"missing.xml", "", "does not exist"},
      {"plain.txt", "this is not XML", "not an XML document"},
      {"truncated.xml", truncated, "not an XML document"},
      {"empty.xml", " ", "not an XML document"},
      {"bytes.xml", "<update><file name='\xff.dll' hash='1'/></update>", "not valid UTF-8"},
      // Names XML cannot carry, or that no reader would take, are not passed on.
      {"control.xml", "<update><file name='ctl&#1;name.dll' hash='1'/></update>",
       "names a file with a control character (ctl?name.dll)"},
      {"line.xml", "<update><file name='new&#10;line.dll' hash='1'/></update>",
       "names a file with a control character (new?line.dll)"},
  };
  // Every case runs against the intact generated list from SetUp, so only the target can cause the
  // failure. The reasons are searched for as parts of the error, which may say more.
  for (const Case& c : cases) {
    if (!c.content.empty()) writeFile(m_module / c.target, c.content);
    std::string error;
    EXPECT_FALSE(merge(c.target, &error)) << c.target;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    if (c.content.empty()) {
      EXPECT_FALSE(fs::exists(m_module / c.target)) << "a missing target is never made";
    } else {
      EXPECT_EQ(qvtest::readFile(m_module / c.target), c.content) << c.target;
    }
  }
  // A damaged generated list: the target stays as it was.
  writeFile(m_module / "filelist.xml", std::string(kGenerated).substr(0, 120));
  std::string error;
  // The first 120 bytes end inside the first file element. The error has to name the generated
  // list, so that the user doesn't look for the damage in the published one.
  EXPECT_FALSE(merge("published.xml", &error));
  EXPECT_NE(error.find("generated file list"), std::string::npos) << error;
  EXPECT_EQ(qvtest::readFile(m_module / "published.xml"), kPublished);
  // Character 27 is the escape control. The message must show it as "?", just as for a control
  // character in a target's name.
  writeFile(m_module / "filelist.xml", "<update update='false'><file name='esc&#27;.dll' hash='9'/></update>");
  EXPECT_FALSE(merge("published.xml", &error));
  EXPECT_NE(error.find("generated file list names a file with a control character (esc?.dll)"), std::string::npos)
      << error;
  EXPECT_EQ(qvtest::readFile(m_module / "published.xml"), kPublished);
  // With the generated list gone altogether, the merge must fail too and leave the target byte for
  // byte as it was.
  fs::remove(m_module / "filelist.xml");
  EXPECT_FALSE(merge("published.xml"));
  EXPECT_EQ(qvtest::readFile(m_module / "published.xml"), kPublished);
}

}  // namespace

namespace {

TEST_F(CFileListMergerTest, RandomlyDamagedTargetsAreEitherMergedWholeOrLeftAlone) {
  // The seed is fixed and the standard defines this engine's output, so a failing round number can
  // be reproduced.
  std::mt19937 random(20261217);
  const std::string published = kPublished;
  for (int round = 0; round < 200; ++round) {
    std::string damaged = published;
    // One to four changes, each overwriting a byte with any value, erasing up to eight bytes or
    // inserting one markup character. At most 32 bytes can go, so the text never becomes empty and
    // the modulo below never divides by zero.
    const int changes = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < changes; ++i) {
      const std::size_t at = random() % damaged.size();
      switch (random() % 3) {
        case 0:
          damaged[at] = static_cast<char>(random() % 256);
          break;
        case 1:
          damaged.erase(at, 1 + random() % 8);
          break;
        default:
          // The literal holds seven characters, so the index runs from 0 to 6 and never picks its
          // terminating zero.
          damaged.insert(at, 1, "<>&'\"/="[random() % 7]);
      }
    }
    writeFile(m_module / "target.xml", damaged);
    // Some damage still leaves a readable list, so both results are accepted. A refusal must leave
    // the damaged bytes untouched, and a success must leave well-formed XML.
    if (!merge("target.xml")) {
      EXPECT_EQ(qvtest::readFile(m_module / "target.xml"), damaged) << round;
      continue;
    }
    int status = -1;
    // The "2>&1" sends what xmllint writes to its error output into the returned text, so a
    // failure shows the reason.
    const std::string complaint =
        toolstest::shell("xmllint --noout " + toolstest::quoted((m_module / "target.xml").string()) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << "round " << round << ": a merged list must be well-formed: " << complaint;
  }
}

}  // namespace
