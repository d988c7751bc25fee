// The registry over per-hive settings files, pointed at a scratch folder.

#include "platform/Registry.h"

#include "platform/RegistryProfile.h"
#include "tests/support/TestEnvironment.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using platform::RegistryHive;
using platform::RegistryKey;

// Gives each test hive files of its own. The registry folder is set by a free function and is
// shared by all keys in the process, so it is set before and reset after every test.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_folder = qvtest::freshFolder() / "hives";
    platform::setRegistryFolder(m_folder);
  }
  // An empty path brings back the default folder, so later code does not go on using this test's
  // scratch folder.
  void TearDown() override { platform::setRegistryFolder({}); }

  // A file that does not open gives an empty text, so a search in it ends at npos.
  static std::string fileText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path m_folder;
};

TEST_F(RegistryTest, OpenFindsOnlyKeysThatExistAndCreateMakesThem) {
  EXPECT_FALSE(RegistryKey::open(RegistryHive::LocalMachine, "SOFTWARE\\Brenwick Software\\Updater").isOpen());
  EXPECT_FALSE(fs::exists(platform::registryHiveFile(RegistryHive::LocalMachine)));  // open creates nothing

  // The returned key is a temporary that is gone after this line, so the opens below do not depend
  // on a handle still being held.
  ASSERT_TRUE(RegistryKey::create(RegistryHive::LocalMachine, "SOFTWARE\\Brenwick Software\\Updater").isOpen());
  // An empty key exists, and so do its parents; names match ignoring case.
  EXPECT_TRUE(RegistryKey::open(RegistryHive::LocalMachine, "Software\\brenwick software\\UPDATER").isOpen());
  EXPECT_TRUE(RegistryKey::open(RegistryHive::LocalMachine, "SOFTWARE").isOpen());
  EXPECT_FALSE(RegistryKey::open(RegistryHive::LocalMachine, "SOFTWARE\\Brenwick Software\\Updater\\Sub").isOpen());
  // Hives are separate files.
  EXPECT_FALSE(RegistryKey::open(RegistryHive::CurrentUser, "SOFTWARE\\Brenwick Software\\Updater").isOpen());
  EXPECT_TRUE(fs::exists(m_folder / "HKEY_LOCAL_MACHINE.ini"));
  EXPECT_FALSE(fs::exists(m_folder / "HKEY_CURRENT_USER.ini"));
}

TEST_F(RegistryTest, ValuesAreStoredOnDiskAndReadIgnoringCase) {
  auto key = RegistryKey::create(RegistryHive::LocalMachine, "SOFTWARE\\Brenwick Software\\Updater");
  ASSERT_TRUE(key.writeString("InstallPath", "/opt/quirevault/updater"));
  ASSERT_TRUE(key.writeInteger("Count", -42));
  // The value holds characters that carry meaning in settings files, among them the separator, a
  // comment sign, quotes and brackets, and a UTF-8 euro sign. All must come back byte for byte.
  ASSERT_TRUE(key.writeString("Odd", "a=b; c\\d \"e\" [f] %g \xE2\x82\xAC"));
  EXPECT_NE(fileText(m_folder / "HKEY_LOCAL_MACHINE.ini").find("InstallPath=/opt/quirevault/updater"),
            std::string::npos);

  // Opened before the changes further down and read again after them, so an open key must show
  // what other keys have written or removed since.
  const auto again = RegistryKey::open(RegistryHive::LocalMachine, "software\\BRENWICK SOFTWARE\\updater");
  EXPECT_EQ(again.readString("installpath"), "/opt/quirevault/updater");
  EXPECT_EQ(again.readInteger("COUNT"), -42);
  EXPECT_EQ(again.readString("Odd"), "a=b; c\\d \"e\" [f] %g \xE2\x82\xAC");
  // Numbers and texts share one store: -42 written as an integer also reads as the text "-42",
  // while a text reads as an integer only if it is a number.
  EXPECT_EQ(again.readString("Count"), "-42");
  EXPECT_EQ(again.readInteger("InstallPath"), std::nullopt);  // not a number
  EXPECT_EQ(again.readString("Missing"), std::nullopt);

  // Rewriting through another spelling keeps one value with the first spelling.
  ASSERT_TRUE(RegistryKey::open(RegistryHive::LocalMachine, "SOFTWARE\\Brenwick Software\\Updater")
                  .writeString("INSTALLPATH", "/new"));
  // The names come back sorted, not in the order of writing, which was InstallPath, Count, Odd.
  EXPECT_EQ(again.valueNames(), (std::vector<std::string>{"Count", "InstallPath", "Odd"}));
  EXPECT_EQ(again.readString("InstallPath"), "/new");
  ASSERT_TRUE(key.removeValue("odd"));
  // Removing a value that is no longer there is answered with false.
  EXPECT_FALSE(key.removeValue("odd"));
  EXPECT_EQ(again.valueNames(), (std::vector<std::string>{"Count", "InstallPath"}));
}

TEST_F(RegistryTest, SubKeysEnumerateInRegistryOrderWithTheirSpelling) {
  const std::string list = "Software\\BWK Software\\Updater\\SoftwareList";
  for (const char* product : {"zeta", "Alpha", "beta", "Gamma Product"})
    ASSERT_TRUE(RegistryKey::create(RegistryHive::LocalMachine, list + "\\" + product).writeString("Name", product));
  ASSERT_TRUE(RegistryKey::create(RegistryHive::LocalMachine, list + "\\Empty").isOpen());
  const auto key = RegistryKey::open(RegistryHive::LocalMachine, list);
  // The order ignores case: by plain byte values "Empty" and "Gamma Product" would come before
  // "beta".
  EXPECT_EQ(key.subKeyNames(), (std::vector<std::string>{"Alpha", "beta", "Empty", "Gamma Product", "zeta"}));
  // Each product key holds a "Name", but values of sub-keys do not show up in their parent.
  EXPECT_TRUE(key.valueNames().empty());
  EXPECT_TRUE(RegistryKey::open(RegistryHive::LocalMachine, list + "\\Empty").valueNames().empty());
}

TEST_F(RegistryTest, RefusesNamesTheFilesCannotHoldAndReportsFailedWrites) {
  EXPECT_FALSE(RegistryKey::create(RegistryHive::CurrentUser, "Software\\a/b").isOpen());
  auto key = RegistryKey::create(RegistryHive::CurrentUser, "Software\\Ok");
  EXPECT_FALSE(key.writeString("a/b", "x"));
  EXPECT_FALSE(key.writeString("", "x"));
  EXPECT_FALSE(key.writeString("a\\b", "x"));  // would be read back as a sub-key "a"
  // The refused writes must leave no trace, and an accepted "a\\b" would show here as the sub-key
  // "a".
  EXPECT_TRUE(key.subKeyNames().empty());
  EXPECT_FALSE(RegistryKey().writeString("a", "x"));  // a key that is not open

  // A file where the hive folder should be: no key can be made, and none claims so.
  const fs::path blocked = qvtest::freshFolder("blocked") / "file";
  std::ofstream(blocked) << "in the way";
  platform::setRegistryFolder(blocked);
  EXPECT_FALSE(RegistryKey::create(RegistryHive::CurrentUser, "Software\\X").isOpen());
  // Needed before the steps below, because registryHiveFile must again name the hive in which key
  // was created.
  platform::setRegistryFolder(m_folder);

  // A hive file that can no longer be replaced: the write is reported as failed.
  EXPECT_TRUE(key.isWritable());
  const fs::path hive = platform::registryHiveFile(RegistryHive::CurrentUser);
  fs::remove(hive);
  // A file cannot replace a directory of the same name, even for root, whom removed write
  // permissions would not stop.
  fs::create_directory(hive);
  EXPECT_FALSE(key.isWritable());
  EXPECT_FALSE(key.writeString("Value", "x"));
}

TEST_F(RegistryTest, DefaultFolderIsInTheApplicationDataFolder) {
  // Undoes the scratch folder from SetUp. The test then only computes a path and writes nothing to
  // the default folder.
  platform::setRegistryFolder({});
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // Stops here when the variable is unset, since building a path from a null pointer is undefined.
  ASSERT_NE(config, nullptr);
  EXPECT_EQ(platform::registryHiveFile(RegistryHive::CurrentUser),
            fs::path(config) / "Brenwick Software" / "Registry" / "HKEY_CURRENT_USER.ini");
}

TEST_F(RegistryTest, ProfileReadsAndWritesSectionEntries) {
  platform::RegistryProfile profile("Brenwick Software", "Quirevault");
  EXPECT_EQ(profile.sectionPath("Settings"), "Software\\Brenwick Software\\Quirevault\\Settings");
  EXPECT_EQ(profile.getString("Settings", "Missing", "fallback"), "fallback");
  EXPECT_EQ(profile.getInt("Settings", "Missing", 7), 7);
  ASSERT_TRUE(profile.writeString("Settings", "Name", "value"));
  ASSERT_TRUE(profile.writeInt("Settings", "Width", 640));
  // Stored as text because it does not fit an int. getInt then answers the caller's default, 5,
  // whereas parseLeadingInt clamps the same digits to INT_MAX.
  ASSERT_TRUE(profile.writeString("Settings", "Huge", "99999999999"));
  EXPECT_EQ(profile.getString("settings", "name", ""), "value");
  EXPECT_EQ(profile.getInt("Settings", "Width", 0), 640);
  EXPECT_EQ(profile.getInt("Settings", "Name", 5), 5);  // not a number
  EXPECT_EQ(profile.getInt("Settings", "Huge", 5), 5);  // beyond int
  // Reads past the profile to show that a section is an ordinary key in the current user's hive,
  // at the path sectionPath gives.
  EXPECT_EQ(RegistryKey::open(RegistryHive::CurrentUser, "Software\\Brenwick Software\\Quirevault\\Settings")
                .readInteger("Width"),
            640);
}

}  // namespace
