// Listing one folder: names in byte order with the type the listing gave, links left to
// the caller, and a folder that cannot be listed reported as such.
#include "platform/FolderListing.h"

#include "tests/support/TestEnvironment.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Kind = platform::FolderEntry::Kind;

// The root gets one entry or more of each kind, made in another order than the expected one, so
// the sorted result cannot come from creation order.
TEST(FolderListing, ListsEveryEntryInByteOrderWithItsTypeAndNoDotEntries) {
  const fs::path root = qvtest::freshFolder();
  fs::create_directory(root / "b-folder");
  std::ofstream(root / "a.pdf") << "x";
  std::ofstream(root / ".hidden") << "x";
  std::ofstream(root / "\xC3\xA4-umlaut") << "x";
  std::ofstream(root / "Z-upper") << "x";
  ASSERT_EQ(::mkfifo((root / "pipe").c_str(), 0600), 0);
  // One link leads to a folder and the other to nothing. Both must come back as Link, which shows
  // that the kind describes the entry and not its target.
  fs::create_directory_symlink(root / "b-folder", root / "link-to-folder");
  fs::create_symlink(root / "gone", root / "link-broken");

  std::vector<platform::FolderEntry> entries;
  std::error_code ec;
  ASSERT_TRUE(platform::listFolder(root, entries, ec)) << ec.message();
  std::vector<std::pair<std::string, Kind>> listed;
  // Pairs can be compared as a whole and printed by the test library when they differ.
  for (const platform::FolderEntry& entry : entries) listed.emplace_back(entry.name, entry.kind);
  // Every file system under test gives types; one that does not would say Unknown.
  const std::vector<std::pair<std::string, Kind>> expected = {
      {".hidden", Kind::RegularFile}, {"Z-upper", Kind::RegularFile},
      {"a.pdf", Kind::RegularFile},   {"b-folder", Kind::Folder},
      {"link-broken", Kind::Link},    {"link-to-folder", Kind::Link},
      {"pipe", Kind::Other},          {"\xC3\xA4-umlaut", Kind::RegularFile},
  };
  // Byte order puts "." (0x2E) before "Z" (0x5A), "Z" before "a" (0x61), and the umlaut's first
  // byte 0xC3 last. A locale's order could differ.
  EXPECT_EQ(listed, expected);
}

TEST(FolderListing, WhatCannotBeListedGivesTheSystemReasonAndNoEntries) {
  const fs::path root = qvtest::freshFolder();
  std::ofstream(root / "file") << "x";
  const struct {
    fs::path folder;
    std::errc reason;
  } cases[] = {
      {root / "missing", std::errc::no_such_file_or_directory},
      {root / "file", std::errc::not_a_directory},
  };
  for (const auto& c : cases) {
    // The list starts with a stale entry, so the check for emptiness proves that a failed listing
    // clears what the caller passed in.
    std::vector<platform::FolderEntry> entries{{"stale", Kind::Other}};
    std::error_code ec;
    EXPECT_FALSE(platform::listFolder(c.folder, entries, ec)) << c.folder;
    // The comparison with std::errc goes through the portable error condition, so a system code
    // such as ENOENT matches.
    EXPECT_EQ(ec, c.reason) << c.folder;
    EXPECT_TRUE(entries.empty()) << c.folder;
  }
  // Root may read a folder whatever its permission bits say, so this case would not fail for root
  // and is left out.
  if (::geteuid() != 0) {
    fs::create_directory(root / "locked");
    fs::permissions(root / "locked", fs::perms::none);
    std::vector<platform::FolderEntry> entries;
    std::error_code ec;
    EXPECT_FALSE(platform::listFolder(root / "locked", entries, ec));
    EXPECT_EQ(ec, std::errc::permission_denied);
    // The permissions come back so that the folder can be opened again when the tree is deleted.
    fs::permissions(root / "locked", fs::perms::owner_all);
  }
}

}  // namespace
