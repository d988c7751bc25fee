// A program that names nothing of the database layer but the factory, as the
// application's panes do: the back ends must still have registered themselves, although
// the linker keeps only what a program refers to from a static library.

#include "database/DatabaseFactory.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

TEST(StaticRegistration, Sqlite3IsRegisteredInALinkedProgram) {
  std::unique_ptr<CDatabaseLayer> db(DatabaseFactory::Instance().CreateObject("sqlite3"));
  ASSERT_NE(db, nullptr);
  EXPECT_FALSE(db->Close());  // a new back end, not connected
}

}  // namespace
