/*
 * Checks that local RFC folders and mirror addresses are read, in order, from a configuration file
 * that the test writes under a configuration home of its own.
 */
#include "rfc/RfcLocations.h"

#include "tests/support/TestEnvironment.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

TEST(RfcConfiguration, ListsComeFromTheUserConfigurationInDocumentOrder) {
  // Each test case runs in a process of its own, so the configuration is read here first.
  const fs::path home = qvtest::freshFolder();
  fs::create_directories(home / "Brenwick Quirevault");
  // The temporary stream is destroyed at the end of this statement, so the file is flushed and
  // closed before the configuration is read.
  std::ofstream(home / "Brenwick Quirevault" / "config.xml")
      << "<config><rfcref><local><path>/srv/rfc/</path><path>/home/u/rfc/</path></local>"
         "<remote><address>https://a.example/rfc/</address><address>http://b.example/</address></remote>"
         "</rfcref></config>";
  ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);

  const rfc::RfcLocations locations = rfc::rfcLocationsFromConfiguration();
  EXPECT_EQ(locations.localFolders, (std::vector<std::string>{"/srv/rfc/", "/home/u/rfc/"}));
  EXPECT_EQ(locations.remoteAddresses, (std::vector<std::string>{"https://a.example/rfc/", "http://b.example/"}));
  ASSERT_TRUE(locations.applicationDataFolder);
  EXPECT_EQ(*locations.applicationDataFolder, home);
  // The file sets no timeout, so this is the value used without one.
  EXPECT_EQ(locations.download.idleTimeout, std::chrono::seconds(60));
}
