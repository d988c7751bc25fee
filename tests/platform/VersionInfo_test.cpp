// The version-information reader against real PE files (made from .rc files by the MinGW
// resource compiler), our own stamped binaries, and damaged copies of both.

#include "platform/VersionInfo.h"

#include "platform/LanguageId.h"
#include "platform/VersionInfoFile.h"
#include "tests/support/TestEnvironment.h"

#include <cstring>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using platform::TranslationPair;

// The temporary stream is closed before the path is returned, so the result can be handed straight
// to a reader. An existing file of that name is replaced, which lets the loops below reuse one
// name.
fs::path writeBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

// Low byte first: 0x010B is stored as 0B 01. There is no range check, so both bytes must already
// exist in the string.
void putU16(std::string& bytes, std::size_t at, std::uint16_t value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>(value >> 8);
}

void putU32(std::string& bytes, std::size_t at, std::uint32_t value) {
  putU16(bytes, at, static_cast<std::uint16_t>(value & 0xFFFF));
  putU16(bytes, at + 2, static_cast<std::uint16_t>(value >> 16));
}

// Four bytes must be available at the offset. Callers that want a 16-bit field mask the result
// with 0xFFFF.
std::uint32_t getU32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  std::memcpy(&value, bytes.data() + at, 4);  // little-endian host
  return value;
}

// Good for ASCII only: a zero byte after each character makes it a UTF-16 little-endian unit.
std::string utf16(const std::string& ascii) {
  std::string out;
  for (char c : ascii) out += {c, '\0'};
  return out;
}

// Offset of the header of the version node keyed `key` (the key follows the 6-byte header).
std::size_t nodeOffset(const std::string& bytes, const std::string& key) {
  // The terminating zero unit is part of the search, so a longer key that merely starts with this
  // one does not match. The first match in the file is taken.
  const std::size_t at = bytes.find(utf16(key) + std::string(2, '\0'));
  EXPECT_NE(at, std::string::npos) << key;
  // The header is three 16-bit words: the node's length, its value's length and its type. The
  // damage tests therefore patch the result + 0 for the node's length and + 2 for the value's
  // length.
  return at - 6;
}

// Both programs' answers for one file, kept apart because they choose a string table differently
// and only the main one falls back to the numeric version.
struct Reading {
  std::string main;
  std::string updater;
};

Reading readBoth(const fs::path& file, const std::string& key = "FileVersion") {
  return {platform::GetFileVersionString(file, key), platform::updater::QueryVersionString(file, key)};
}

class VersionInfoTest : public ::testing::Test {
 protected:
  // The language override outlives a single test, so it is cleared here; otherwise the next test
  // would read with the language of the last one.
  void TearDown() override { platform::setUserDefaultLanguageIdForTesting(std::nullopt); }
};

// Tests on the PE files that the build makes with the MinGW tools.
class PeVersionInfoTest : public VersionInfoTest {
 protected:
  void SetUp() override {
#ifndef QV_PE_FIXTURES
    // A skip in SetUp keeps the test body from running at all, so no test of this class gets as
    // far as opening a fixture that was not built.
    GTEST_SKIP() << "MinGW binutils missing: no PE fixtures";
#endif
  }

  static fs::path peFixture(const std::string& name) {
#ifdef QV_PE_FIXTURES
    return fs::path(QV_PE_FIXTURES) / (name + ".exe");
#else
    // Only lets the class compile without fixtures; SetUp has skipped the test before this value
    // could be used.
    return name;
#endif
  }
};

// The order is: the first exact language match, then the last pair with the same primary language,
// then the last English pair, then pair 0. The primary language is the low 10 bits: 0x0804 and
// 0x0C04 both give 0x04, so either is Chinese. The second number of a pair, the code page, plays
// no part in the choice.
TEST(PickVersionTranslationTest, FollowsThePreferenceOrder) {
  struct Case {
    std::vector<TranslationPair> pairs;
    std::uint16_t wanted;
    // An index into pairs. An empty list also gives 0, so the result alone does not show that a
    // pair exists.
    std::size_t expected;
  };
  const std::vector<Case> cases = {
      {{}, 0x0804, 0},                                    // no pairs
      {{{0x0409, 0x04B0}}, 0x0804, 0},                    // English only
      {{{0x0409, 0x04B0}, {0x0804, 0x04B0}}, 0x0804, 1},  // exact match
      {{{0x0409, 0x04B0}, {0x0809, 0x04B0}}, 0x0804, 1},  // last English pair
      {{{0x0409, 0x04B0}, {0x0809, 0x04B0}}, 0x0000, 1},
      {{{0x0404, 0x04B0}, {0x0409, 0x04B0}}, 0x0804, 0},  // same primary (Chinese) beats later English
      {{{0x0404, 0x04B0}, {0x0C04, 0x04B0}}, 0x0804, 1},  // last of the same primary language
      {{{0x0804, 0x03A8}, {0x0804, 0x04B0}}, 0x0804, 0},  // first exact match
      {{{0x0407, 0x04B0}, {0x040C, 0x04B0}}, 0x0804, 0},  // nothing fits: pair 0
      {{{0x0409, 0x04B0}, {0x0000, 0x04B0}}, 0x0000, 1},  // the updater's neutral wish
      {{{0x0409, 0x04B0}, {0x0400, 0x04B0}, {0x0809, 0x04B0}}, 0x0000, 1},  // English after same primary loses
  };
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(platform::PickVersionTranslation(cases[i].pairs, cases[i].wanted), cases[i].expected) << "case " << i;
}

// What follows "." or "@" is ignored. A known language with an unknown country falls back to that
// language's usual id, as fr_XX gives 0x040C; an unknown language, "C", "POSIX" and an empty name
// give US English, 0x0409.
TEST(LanguageIdTest, MapsLocaleNames) {
  const std::vector<std::pair<std::string, std::uint16_t>> cases = {
      {"en_US.UTF-8", 0x0409}, {"zh_CN.UTF-8", 0x0804},
      {"zh_TW", 0x0404},       {"de_AT@euro", 0x0C07},
      {"de", 0x0407},          {"fr_XX", 0x040C},
      {"C", 0x0409},           {"POSIX", 0x0409},
      {"C.UTF-8", 0x0409},     {"", 0x0409},
      {"xx_YY", 0x0409},       {"en_GB.ISO-8859-1", 0x0809},
  };
  for (const auto& [locale, id] : cases) EXPECT_EQ(platform::languageIdForLocale(locale), id) << locale;
}

// Restores the locale variables a test changes.
class LocaleEnvironment {
 public:
  LocaleEnvironment() {
    // Only variables that are set get saved. The values are copied into strings because the
    // pointer from getenv may no longer hold after a later setenv.
    for (const char* name : kNames)
      if (const char* value = std::getenv(name)) m_saved.emplace_back(name, value);
  }
  ~LocaleEnvironment() {
    // Everything is unset first, so a variable that did not exist before the test does not exist
    // after it either; then the saved values go back.
    for (const char* name : kNames) unsetenv(name);
    for (const auto& [name, value] : m_saved) setenv(name.c_str(), value.c_str(), 1);
  }

 private:
  static constexpr const char* kNames[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  std::vector<std::pair<std::string, std::string>> m_saved;
};

TEST(LanguageIdTest, ReadsTheEnvironmentInOrderAndCanBeSet) {
  // It needs a name: an unnamed temporary would be destroyed at the end of this line and restore
  // the variables before the test changes them.
  const LocaleEnvironment restore;
  setenv("LC_ALL", "", 1);  // empty: passed over
  setenv("LC_MESSAGES", "ja_JP.UTF-8", 1);
  setenv("LANG", "de_DE.UTF-8", 1);
  // LC_MESSAGES wins over LANG here. Each check below follows a change of the environment, so the
  // id has to be worked out anew on every call and not remembered.
  EXPECT_EQ(platform::userDefaultLanguageId(), 0x0411);
  setenv("LC_ALL", "zh_CN.UTF-8", 1);
  EXPECT_EQ(platform::userDefaultLanguageId(), 0x0804);
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  EXPECT_EQ(platform::userDefaultLanguageId(), 0x0407);
  // The override beats the environment until it is reset with nullopt; afterwards LANG, still
  // de_DE, counts again.
  platform::setUserDefaultLanguageIdForTesting(0x0412);
  EXPECT_EQ(platform::userDefaultLanguageId(), 0x0412);
  platform::setUserDefaultLanguageIdForTesting(std::nullopt);
  EXPECT_EQ(platform::userDefaultLanguageId(), 0x0407);
}

TEST_F(PeVersionInfoTest, FilesAnswerAsEachProgramChooses) {
  struct Case {
    std::string fixture;
    std::uint16_t userLanguage;
    Reading expected;
  };
  // The english_chinese row shows the two choices side by side: with user language 0x0409 the main
  // program still answers with the Chinese table and the updater with the English one. The three
  // no_translation rows differ only in the user's language; 0x0411 has no table there, so the main
  // program is left with the numbers.
  const std::vector<Case> cases = {
      {"english_only", 0x0409, {"1.2.3.4 english", "1.2.3.4 english"}},
      {"english_chinese", 0x0409, {"chinese value", "english value"}},
      {"two_english", 0x0409, {"uk value", "uk value"}},
      {"neutral_language", 0x0409, {"english value", "neutral value"}},
      // Key missing in the chosen table: only the main program falls back to the numbers.
      {"key_missing", 0x0409, {"1.0.0.110", ""}},
      // No translation table: the main program asks the user's language with 04B0.
      {"no_translation", 0x0407, {"german value", ""}},
      {"no_translation", 0x0409, {"english value", ""}},
      {"no_translation", 0x0411, {"2009.1015.0.285", ""}},
      {"no_version", 0x0409, {"", ""}},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(fs::is_regular_file(peFixture(c.fixture))) << c.fixture;  // a missing one reads as "" too
    // Set anew for each row, since the override from the row before would otherwise still apply.
    platform::setUserDefaultLanguageIdForTesting(c.userLanguage);
    const Reading got = readBoth(peFixture(c.fixture));
    EXPECT_EQ(got.main, c.expected.main) << c.fixture << " language " << std::hex << c.userLanguage;
    EXPECT_EQ(got.updater, c.expected.updater) << c.fixture << " language " << std::hex << c.userLanguage;
  }
  EXPECT_EQ(platform::updater::GetFileVersionString(peFixture("english_only")), "1.2.3.4 english");
}

TEST_F(PeVersionInfoTest, ThirtyTwoBitHeadersAreReadToo) {
  // The installed linker makes only PE32+; rewrite one as PE32, whose data directories
  // start 16 bytes earlier (the section table stays where SizeOfOptionalHeader puts it).
  std::string pe = qvtest::readFile(peFixture("english_only"));
  ASSERT_FALSE(pe.empty());
  // The 32-bit value at 0x3C is the offset of the PE signature. The signature takes 4 bytes and
  // the file header 20, so the optional header starts 24 bytes further on.
  const std::size_t optional = getU32(pe, 0x3C) + 24;
  // 0x20B marks PE32+. The offsets moved below are right only for that layout, so any other input
  // must stop the test here.
  ASSERT_EQ(getU32(pe, optional) & 0xFFFF, 0x20Bu);
  putU16(pe, optional, 0x10B);
  // The directory count sits at 108 in PE32+ and at 92 in PE32. It has to be copied before the
  // next step, which overwrites offset 108 with directory data.
  putU32(pe, optional + 92, getU32(pe, optional + 108));
  // The 16 directory entries of 8 bytes move from 112 to 96. The two ranges overlap, but substr
  // makes a copy first, so nothing is overwritten before it is read.
  pe.replace(optional + 96, 16 * 8, pe.substr(optional + 112, 16 * 8));
  const Reading got = readBoth(writeBytes(qvtest::freshFolder() / "pe32.exe", pe));
  EXPECT_EQ(got.main, "1.2.3.4 english");
  EXPECT_EQ(got.updater, "1.2.3.4 english");
}

TEST_F(PeVersionInfoTest, QueriesIgnoreKeyCaseAndGiveTheFixedVersion) {
  const auto block = platform::readVersionInfoBlock(peFixture("english_only"));
  ASSERT_TRUE(block);
  // Written in other cases than the file's own StringFileInfo and ProductName, to show that every
  // part of the path is compared without regard to case.
  const auto value = block->query("\\STRINGFILEINFO\\040904B0\\productname");
  ASSERT_TRUE(value);
  EXPECT_EQ(value->text(), "Fixture");
  EXPECT_FALSE(block->query("\\StringFileInfo\\040904B0\\Missing"));
  const auto fixed = block->fixedFileVersion();
  ASSERT_TRUE(fixed);
  // Each half packs two 16-bit numbers, the higher first: 0x00010002 is 1.2 and 0x00030004 is 3.4,
  // together 1.2.3.4.
  EXPECT_EQ(fixed->fileVersionMS, 0x00010002u);
  EXPECT_EQ(fixed->fileVersionLS, 0x00030004u);
  const auto translation = block->query("\\VarFileInfo\\Translation");
  ASSERT_TRUE(translation);
  // Two little-endian words, 0x0409 and 0x04B0: the same language and code page that name the
  // string table 040904B0 in the query above.
  EXPECT_EQ(translation->bytes, std::string("\x09\x04\xB0\x04", 4));
}

TEST_F(VersionInfoTest, OurStampedBinariesCarryTheirVersion) {
  EXPECT_EQ(platform::GetFileVersionString(QV_STAMPED_PROBE, "FileVersion"), QV_PROJECT_VERSION);
  EXPECT_EQ(platform::updater::GetFileVersionString(QV_STAMPED_PROBE), QV_PROJECT_VERSION);
  // A library stamped with a version of its own; a key it lacks gives the numbers.
  EXPECT_EQ(platform::updater::GetFileVersionString(QV_STAMPED_LIBRARY), "2009.1015.0.285");
  EXPECT_EQ(platform::GetFileVersionString(QV_STAMPED_LIBRARY, "ProductName"), "2009.1015.0.285");
  // The updater has no numeric fallback, so the same missing key that gives the main program a
  // version leaves it with an empty string.
  EXPECT_EQ(platform::updater::QueryVersionString(QV_STAMPED_LIBRARY, "ProductName"), "");
  // An executable without the note, and other files, have no version.
  const fs::path unstamped = qvtest::programFolder().parent_path() / "tests" / "platform_tests";
  ASSERT_TRUE(fs::is_regular_file(unstamped)) << unstamped << " must exist, or \"\" proves nothing";
  EXPECT_EQ(readBoth(unstamped).main, "");
}

TEST_F(VersionInfoTest, FilesThatAreNotExecutablesGiveNothing) {
  const fs::path folder = qvtest::freshFolder();
  const fs::path fifo = folder / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);  // must not block the open
  // The inputs fail at different points: the path cannot be opened as a regular file, the content
  // ends before the offset at 0x3C, or the signature is wrong. The ELF signature is written as two
  // literals because "\x7FELF" would take the E as a further hex digit.
  const std::vector<fs::path> files = {
      folder / "missing.exe",
      folder,
      fifo,
      writeBytes(folder / "empty.exe", ""),
      writeBytes(folder / "mz.exe", "MZ"),
      writeBytes(folder / "elf",
                 "\x7F"
                 "ELF"),
      writeBytes(folder / "text.txt", "just some text that is long enough to have a header offset in it......"),
  };
  for (const auto& file : files) {
    const Reading got = readBoth(file);
    EXPECT_EQ(got.main, "") << file;
    EXPECT_EQ(got.updater, "") << file;
  }
}

// A damaged copy must give "" (or, where only the string is lost, the main program's
// numeric fallback), never a crash, a hang or a read outside the file.
void expectCorruptions(const std::string& original,
                       const std::vector<std::pair<std::string, std::function<void(std::string&)>>>& corruptions,
                       const std::string& numericFallback = "") {
  const fs::path folder = qvtest::freshFolder();
  for (const auto& [name, corrupt] : corruptions) {
    // Each corruption works on a fresh copy, so a failure points to that one change and not to a
    // mix with earlier ones.
    std::string bytes = original;
    corrupt(bytes);
    const Reading got = readBoth(writeBytes(folder / name, bytes));
    // Either answer is accepted for the main program, because the fixed numbers survive some kinds
    // of damage and not others. With the default fallback of "" it must be empty.
    EXPECT_TRUE(got.main.empty() || got.main == numericFallback) << name << ": " << got.main;
    EXPECT_EQ(got.updater, "") << name;
  }
}

TEST_F(PeVersionInfoTest, DamagedFilesGiveNothing) {
  const std::string pe = qvtest::readFile(peFixture("english_only"));
  ASSERT_FALSE(pe.empty());
  const std::size_t nt = getU32(pe, 0x3C);
  const std::size_t optional = nt + 24;
  // The data directories start 112 bytes into a PE32+ optional header, 8 bytes each, and the
  // resource directory is number 2.
  const std::size_t resourceDirectory = optional + 112 + 2 * 8;
  const std::size_t block = nodeOffset(pe, "VS_VERSION_INFO");
  const std::size_t strings = nodeOffset(pe, "StringFileInfo");
  const std::size_t fileVersion = nodeOffset(pe, "FileVersion");
  const std::size_t translation = nodeOffset(pe, "Translation");
  // The resource root: where the resource directory's RVA lies in the file.
  const std::size_t sections = optional + (static_cast<unsigned char>(pe[nt + 20]) | (pe[nt + 21] << 8));
  std::size_t root = 0;
  // Section headers are 40 bytes and begin with the name; the field at + 20 is where the section's
  // data starts in the file. Finding no .rsrc section leaves root at 0, which the assertion below
  // catches.
  for (std::size_t s = sections; s + 40 <= pe.size() && pe[s] != 0; s += 40)
    if (std::memcmp(pe.data() + s, ".rsrc", 5) == 0) root = getU32(pe, s + 20);
  ASSERT_NE(root, 0u);
  // windres puts the data entry (RVA, size, code page, reserved) just before the block.
  ASSERT_EQ(getU32(pe, block - 12), getU32(pe, block) & 0xFFFF);
  using Bytes = std::string&;
  // The entries run from the file header down to a single string. In the resource root, + 12 holds
  // the two entry counts, + 16 the first entry's type and + 20 its offset. The top bit of that
  // offset means a subdirectory, so 0x80000000 points back at the root itself and the reader must
  // not follow it forever. Type 17 replaces 16, the type of version resources.
  expectCorruptions(pe,
                    {
                        {"no_mz", [](Bytes b) { b[0] = 'X'; }},
                        {"nt_offset_past_end", [](Bytes b) { putU32(b, 0x3C, 0xFFFFFFF0u); }},
                        {"no_pe_signature", [&](Bytes b) { b[nt] = 'X'; }},
                        {"unknown_magic", [&](Bytes b) { putU16(b, optional, 0x999); }},
                        {"two_directories", [&](Bytes b) { putU32(b, optional + 108, 2); }},
                        {"optional_header_cut", [&](Bytes b) { putU16(b, nt + 20, 8); }},
                        {"optional_header_past_end", [&](Bytes b) { putU16(b, nt + 20, 0xFFFF); }},
                        {"many_sections", [&](Bytes b) { putU16(b, nt + 6, 0xFFFF); }},
                        {"resources_outside_sections", [&](Bytes b) { putU32(b, resourceDirectory, 0x7FFFFFF0u); }},
                        {"huge_entry_counts", [&](Bytes b) { putU32(b, root + 12, 0xFFFFFFFFu); }},
                        {"type_entry_loops_to_root", [&](Bytes b) { putU32(b, root + 20, 0x80000000u); }},
                        {"type_entry_past_end", [&](Bytes b) { putU32(b, root + 20, 0xFFFFFFFFu); }},
                        {"type_is_data", [&](Bytes b) { putU32(b, root + 20, 0x00000010u); }},
                        {"no_version_type", [&](Bytes b) { putU32(b, root + 16, 17); }},
                        {"data_outside_sections",
                         [&](Bytes b) {
                           // The data entry is the last 16 bytes before the block in windres output.
                           putU32(b, block - 16, 0x7FFFFFF0u);
                         }},
                        {"data_larger_than_section", [&](Bytes b) { putU32(b, block - 12, 0xFFFFFFFFu); }},
                        {"block_length_zero", [&](Bytes b) { putU16(b, block, 0); }},
                        {"block_length_past_data", [&](Bytes b) { putU16(b, block, 0xFFFF); }},
                        {"block_key_changed", [&](Bytes b) { b[block + 6] = 'X'; }},
                        {"strings_length_zero", [&](Bytes b) { putU16(b, strings, 0); }},
                        {"strings_length_too_small", [&](Bytes b) { putU16(b, strings, 3); }},
                        {"strings_past_parent", [&](Bytes b) { putU16(b, strings, 0xFFF0); }},
                        {"string_key_unterminated",
                         [&](Bytes b) {
                           // Every zero byte up to the end of the file is replaced, not just the
                           // key's terminator, since any later pair of zeros would end the key as
                           // well.
                           for (std::size_t i = fileVersion + 6; i < b.size(); ++i)
                             if (b[i] == 0) b[i] = 'x';
                         }},
                    },
                    "1.2.3.4");
  // A translation value running past its node is no table: the main program then asks
  // the user's language, the updater gives up.
  std::string badTranslation = pe;
  // The value's length, not the node's, is made too large here; the string tables stay whole and
  // can still be found by language.
  putU16(badTranslation, translation + 2, 0xFFFF);
  // The fallback finds a table only if the user's language matches one, so it is fixed to the
  // fixture's English instead of depending on the machine's locale.
  platform::setUserDefaultLanguageIdForTesting(0x0409);
  const Reading got = readBoth(writeBytes(qvtest::freshFolder("bad_translation") / "t.exe", badTranslation));
  EXPECT_EQ(got.main, "1.2.3.4 english");
  EXPECT_EQ(got.updater, "");
  // A table shorter than one pair: both ask the user's language.
  std::string shortTranslation = pe;
  // One pair takes 4 bytes, so a value of 2 bytes holds none.
  putU16(shortTranslation, translation + 2, 2);
  const fs::path shortFile = writeBytes(qvtest::freshFolder("short_translation") / "t.exe", shortTranslation);
  const Reading short_ = readBoth(shortFile);
  EXPECT_EQ(short_.main, "1.2.3.4 english");
  EXPECT_EQ(short_.updater, "1.2.3.4 english");
  platform::setUserDefaultLanguageIdForTesting(0x0407);
  EXPECT_EQ(platform::updater::GetFileVersionString(shortFile), "");  // no German table
  // Cut at every length: the answer comes only once the whole block is in the file.
  const std::size_t blockEnd = block + getU32(pe, block - 12);
  const fs::path folder = qvtest::freshFolder("truncated_pe");
  // The two lengths on either side of the limit are always tried; steps of 11 alone could jump
  // over them.
  std::vector<std::size_t> lengths = {blockEnd - 1, blockEnd};
  for (std::size_t length = 0; length < pe.size(); length += 11) lengths.push_back(length);
  for (const std::size_t length : lengths) {
    const Reading got = readBoth(writeBytes(folder / "cut.exe", pe.substr(0, length)));
    const std::string expected = length >= blockEnd ? "1.2.3.4 english" : "";
    EXPECT_EQ(got.main, expected) << length;
    EXPECT_EQ(got.updater, expected) << length;
  }
}

TEST_F(PeVersionInfoTest, RandomlyDamagedFilesNeverCrash) {
  const std::string pe = qvtest::readFile(peFixture("english_chinese"));
  ASSERT_FALSE(pe.empty());
  const fs::path file = qvtest::freshFolder() / "fuzzed.exe";
  // A fixed seed gives the same damage on every run with the same standard library, so a failing
  // round can be repeated.
  std::mt19937 random(20091015);
  std::uniform_int_distribution<std::size_t> position(0, pe.size() - 1);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int round = 0; round < 400; ++round) {
    std::string bytes = pe;
    // One to four bytes are overwritten: round 0 changes one, round 3 four, round 4 one again. A
    // position may come up twice or get the value it already had.
    for (int flips = 1 + round % 4; flips > 0; --flips) bytes[position(random)] = static_cast<char>(byte(random));
    writeBytes(file, bytes);
    readBoth(file);  // any answer will do; it must come back
  }
}

TEST_F(VersionInfoTest, DamagedElfNotesGiveNothing) {
  const std::string elf = qvtest::readFile(QV_STAMPED_PROBE);
  ASSERT_FALSE(elf.empty());
  // The owner's name is 10 letters, a terminating zero and one more zero that pads it to a
  // multiple of 4. The length 12 is given because the literal would otherwise end at its first
  // zero. The note's header, three 32-bit words for name size, description size and type, lies 12
  // bytes before it.
  const std::size_t note = elf.find(std::string("Quirevault\0\0", 12)) - 12;
  // 12 bytes of header and 12 of padded name come before the description, which is the version
  // block itself.
  const std::size_t block = note + 24;
  using Bytes = std::string&;
  // Bytes 4 and 5 of an ELF file give its class and byte order; 0x3A holds the size of a section
  // header and 0x3C their number. In the note, + 0 and + 4 are the sizes of name and description,
  // and + 8 is the type.
  expectCorruptions(elf,
                    {
                        {"big_endian", [](Bytes b) { b[5] = 2; }},
                        {"unknown_class", [](Bytes b) { b[4] = 7; }},
                        {"section_table_past_end",
                         [](Bytes b) {
                           // The section table's offset is a 64-bit field, so both halves are set
                           // to get a value far beyond the file, one that can also overflow when a
                           // size is added to it.
                           putU32(b, 0x28, 0xFFFFFFF0u);
                           putU32(b, 0x2C, 0x7FFFFFFFu);
                         }},
                        {"section_entries_too_small", [](Bytes b) { putU16(b, 0x3A, 8); }},
                        {"extended_section_count", [&](Bytes b) { putU16(b, 0x3C, 0); }},
                        {"note_name_size_huge", [&](Bytes b) { putU32(b, note, 0xFFFFFFF0u); }},
                        {"note_description_size_huge", [&](Bytes b) { putU32(b, note + 4, 0xFFFFFFF0u); }},
                        {"note_of_another_type", [&](Bytes b) { putU32(b, note + 8, 1); }},
                        {"note_of_another_owner", [&](Bytes b) { b[note + 12] = 'X'; }},
                        {"block_length_zero", [&](Bytes b) { putU16(b, block, 0); }},
                        {"block_length_past_note", [&](Bytes b) { putU16(b, block, 0x4000); }},
                    },
                    QV_PROJECT_VERSION);
  // Cut anywhere: the answer comes only once the note and its section header are in.
  const std::uint64_t sectionTable = getU32(elf, 0x28);
  std::size_t header = sectionTable;
  while (getU32(elf, header + 0x18) != note) header += 64;
  // The note can be found only through its section header, so the file must reach the end of both.
  // The search above compares each 64-byte header's file offset, at 0x18, with the note's position
  // and relies on a section that starts exactly there.
  const std::size_t needed = std::max<std::size_t>(header + 64, block + getU32(elf, note + 4));
  const fs::path folder = qvtest::freshFolder("truncated_elf");
  // 64 bytes is the size of the ELF header, so 63 cuts it one byte short; needed - 1 and needed
  // test the limit itself.
  std::vector<std::size_t> lengths = {0, 4, 63, 64, block, needed - 1, needed};
  // The step grows with the file, giving about 150 cuts whatever its size; the added 1 keeps it
  // from being zero for a small file.
  for (std::size_t length = 0; length < elf.size(); length += 1 + elf.size() / 150) lengths.push_back(length);
  for (const std::size_t length : lengths) {
    const Reading got = readBoth(writeBytes(folder / "cut", elf.substr(0, length)));
    EXPECT_EQ(got.updater, length >= needed ? QV_PROJECT_VERSION : "") << length;
  }
}

}  // namespace
