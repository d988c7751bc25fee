// The temporary files an article's content travels through.

#include "articles/ArticleTempFiles.h"

#include "tests/support/TestEnvironment.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Checks that ArticleTempFiles makes three empty files, open to their owner alone, in the given
// folder, keeps them for the life of the object, and reports itself not valid where they cannot be
// made. The permission helper returns 0 when a file cannot be examined, so a missing file fails
// the comparison with 0600.
unsigned modeOf(const fs::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 0777) : 0;
}

bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

TEST(ArticleTempFiles, ThreeOwnerOnlyFilesWithTheirSuffixesRemovedAfterwards) {
  const fs::path folder = qvtest::freshFolder();
  fs::path html, richText, code;
  {
    // The object lives only in this inner block, so its destructor has run by the time the folder
    // is checked for being empty.
    const articles::ArticleTempFiles files(folder);
    ASSERT_TRUE(files.valid());
    html = files.html();
    richText = files.richText();
    code = files.code();
    for (const fs::path& path : {html, richText, code}) {
      EXPECT_EQ(path.parent_path(), folder);
      EXPECT_TRUE(startsWith(path.filename().string(), "qva")) << path;
      EXPECT_EQ(modeOf(path), 0600u) << path;
      EXPECT_EQ(fs::file_size(path), 0u);
    }
    EXPECT_EQ(html.extension(), ".html");
    EXPECT_EQ(richText.extension(), ".tmp");
    EXPECT_EQ(code.extension(), ".tmp");
    // Both have the same extension, so only their names keep them apart.
    EXPECT_NE(richText, code);
  }
  EXPECT_TRUE(fs::is_empty(folder)) << "every file is removed when the object goes";
}

TEST(ArticleTempFiles, AFolderWhereNothingCanBeMadeIsNotValid) {
  const fs::path folder = qvtest::freshFolder();
  const articles::ArticleTempFiles missing(folder / "missing");
  EXPECT_FALSE(missing.valid());
  // Nothing can be made in a regular file or below one, not even by root.
  std::ofstream(folder / "plain") << "a file";
  const articles::ArticleTempFiles inAFile(folder / "plain");
  EXPECT_FALSE(inAFile.valid());
  const articles::ArticleTempFiles belowAFile(folder / "plain" / "sub");
  EXPECT_FALSE(belowAFile.valid());
  // The failed attempts must not have emptied or replaced the regular file.
  EXPECT_EQ(qvtest::readFile(folder / "plain"), "a file");
}

TEST(ArticleTempFiles, AReadOnlyFolderIsNotValid) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  const fs::path folder = qvtest::freshFolder();
  fs::create_directory(folder / "readonly");
  // Without write permission the folder can still be entered and listed, but no file can be made
  // in it.
  fs::permissions(folder / "readonly", fs::perms::owner_read | fs::perms::owner_exec);
  const articles::ArticleTempFiles readOnly(folder / "readonly");
  EXPECT_FALSE(readOnly.valid());
  // Full rights are given back so that the folder can be cleared away later.
  fs::permissions(folder / "readonly", fs::perms::owner_all);
}
