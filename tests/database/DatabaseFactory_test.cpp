// The factory that makes back ends by name. Each test case runs in a process of its own
// and ends with a normal exit, which the factory's lifetime must allow.

#include "database/DatabaseFactory.h"

#include "database/CSqlite3Connect.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// Returns null so that a registration under a taken name is easy to spot: had it won, CreateObject
// would give null and the dynamic_cast checks below would fail.
CDatabaseLayer* createNothing() { return nullptr; }

TEST(DatabaseFactory, Sqlite3MakesANewUnconnectedBackEndEachTime) {
  // CreateObject hands back a raw pointer that the caller owns, so it goes straight into a
  // unique_ptr.
  std::unique_ptr<CDatabaseLayer> first(DatabaseFactory::Instance().CreateObject("sqlite3"));
  std::unique_ptr<CDatabaseLayer> second(DatabaseFactory::Instance().CreateObject("sqlite3"));
  ASSERT_NE(dynamic_cast<CSqlite3Connect*>(first.get()), nullptr);
  EXPECT_NE(first.get(), second.get());
  EXPECT_FALSE(first->Close());  // never connected
  EXPECT_TRUE(first->Create((qvtest::freshFolder() / "made.adb").string(), {}, {}, {}));
  EXPECT_TRUE(first->Close());
}

TEST(DatabaseFactory, AnUnknownNameThrowsUnknownType) {
  // Names match exactly: "SQLite3" differs from the registered name only in case and "sqlite" only
  // by the missing digit, yet both are refused like the empty string.
  for (const char* name : {"", "SQLite3", "sqlite", "postgres"}) {
    try {
      std::unique_ptr<CDatabaseLayer> made(DatabaseFactory::Instance().CreateObject(name));
      ADD_FAILURE() << "made a back end for \"" << name << "\"";
    } catch (const std::exception& error) {
      EXPECT_STREQ(error.what(), "Unknown Type") << name;
    }
  }
}

TEST(DatabaseFactory, ASecondRegistrationKeepsTheFirstCreator) {
  EXPECT_FALSE(DatabaseFactory::Instance().Register("sqlite3", createNothing));
  EXPECT_FALSE(RegisterSqlite3Connect());
  RegisterDatabaseBackEnds();  // again: changes nothing
  std::unique_ptr<CDatabaseLayer> made(DatabaseFactory::Instance().CreateObject("sqlite3"));
  EXPECT_NE(dynamic_cast<CSqlite3Connect*>(made.get()), nullptr);
}

TEST(DatabaseFactory, ANewNameRegistersOnce) {
  EXPECT_TRUE(DatabaseFactory::Instance().Register("test-only", CreateSqlite3Connect));
  // The refused call names another creator on purpose: the object made next shows that the first
  // one is still in place.
  EXPECT_FALSE(DatabaseFactory::Instance().Register("test-only", createNothing));
  // The name stays in the shared factory for the rest of the process.
  std::unique_ptr<CDatabaseLayer> made(DatabaseFactory::Instance().CreateObject("test-only"));
  EXPECT_NE(dynamic_cast<CSqlite3Connect*>(made.get()), nullptr);
}

}  // namespace
