/*
 * Tests how the per-user config.xml is found and first created. prepareUserConfigFile() takes the
 * application-data and program folders as input, so the tests pass scratch folders and can leave
 * one out or block it. On success it returns the user file's path, copying the program's default
 * only if no user file exists. On failure it returns nothing and leaves no partial file.
 */
#include "xmlstore/UserConfigFile.h"

#include "tests/support/TestEnvironment.h"
#include "tests/xmlstore/XmlTestSupport.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using xmltest::readFile;
using xmltest::writeFile;

namespace {

// Keeps the expected paths apart from the places handed to the function, so a test can alter the
// latter and still check the former.
struct Places {
  fs::path appData;
  fs::path program;
  fs::path userFile;
  xmlstore::UserConfigPlaces places;
};

// Creates only the program folder and its default file. The application-data folder is left
// missing on purpose.
Places makePlaces(const std::string& defaultContent) {
  Places p;
  const fs::path folder = qvtest::freshFolder();
  p.appData = folder / "home" / "deep" / "config";  // missing parents are created
  p.program = folder / "bin";
  p.userFile = p.appData / "Brenwick Quirevault" / "config.xml";
  fs::create_directories(p.program);
  writeFile(p.program / "config.xml", defaultContent);
  p.places = {p.appData, p.program};
  return p;
}

}  // namespace

TEST(UserConfigFile, FirstStartCopiesTheDefaultThenNeverReplacesIt) {
  Places p = makePlaces("<config><v>default</v></config>");
  ASSERT_EQ(xmlstore::prepareUserConfigFile(p.places), p.userFile);
  EXPECT_EQ(readFile(p.userFile), "<config><v>default</v></config>");

  writeFile(p.userFile, "<config><v>mine</v></config>");
  // Both files now differ from the first copy, so the content read afterwards shows which one was
  // kept.
  writeFile(p.program / "config.xml", "<config><v>newer default</v></config>");
  ASSERT_EQ(xmlstore::prepareUserConfigFile(p.places), p.userFile);
  EXPECT_EQ(readFile(p.userFile), "<config><v>mine</v></config>");
}

TEST(UserConfigFile, FailuresLeaveNoPerUserFile) {
  {
    SCOPED_TRACE("no default copy beside the program");
    Places p = makePlaces("");
    fs::remove(p.program / "config.xml");
    EXPECT_FALSE(xmlstore::prepareUserConfigFile(p.places));
    EXPECT_FALSE(fs::exists(p.userFile));
    // The folder itself must exist here, since is_empty throws for a missing path. Only the file
    // creation failed.
    EXPECT_TRUE(fs::is_empty(p.userFile.parent_path())) << "no temporary file left";
  }
  {
    SCOPED_TRACE("a file where the folder should be");
    Places p = makePlaces("<c/>");
    fs::create_directories(p.appData);
    // A plain file occupies the folder's name, so the folder cannot be created, and the file must
    // keep its content.
    writeFile(p.appData / "Brenwick Quirevault", "in the way");
    EXPECT_FALSE(xmlstore::prepareUserConfigFile(p.places));
    EXPECT_EQ(readFile(p.appData / "Brenwick Quirevault"), "in the way");
  }
  {
    SCOPED_TRACE("no application-data folder");
    Places p = makePlaces("<c/>");
    p.places.applicationData.reset();
    EXPECT_FALSE(xmlstore::prepareUserConfigFile(p.places));
  }
}

TEST(UserConfigFile, LongPathsWork) {
  Places p = makePlaces("<c/>");
  fs::path deep = p.appData;
  // Twelve names of 40 characters with their separators add 492 characters, and the folder and
  // file name take the path past 500. Each single name stays well below the usual 255-byte limit.
  for (int i = 0; i < 12; ++i) deep /= std::string(40, static_cast<char>('a' + i));
  p.places.applicationData = deep;
  auto file = xmlstore::prepareUserConfigFile(p.places);
  ASSERT_TRUE(file);
  EXPECT_GT(file->string().size(), 500u);
  EXPECT_EQ(readFile(*file), "<c/>");
}

TEST(UserConfigFile, SystemPlacesFollowXdgConfigHome) {
  const fs::path home = qvtest::freshFolder();
  xmltest::useConfigHome(home);
  EXPECT_EQ(xmlstore::systemConfigPlaces().applicationData, home);
  // The XDG rules accept only absolute paths, so this value is skipped and HOME/.config is used
  // instead.
  xmltest::useConfigHome("relative/ignored");
  ::setenv("HOME", home.c_str(), 1);
  EXPECT_EQ(xmlstore::systemConfigPlaces().applicationData, home / ".config");
}
