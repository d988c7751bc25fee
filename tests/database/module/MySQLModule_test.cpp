// The MySQL back end as the program reaches it: through the factory, from the module beside
// the program, loaded only when a MySQL connection is first asked for. This program links
// no MySQL library. It is built twice: beside the program, where the module is
// (QV_MODULE_BESIDE), and in the tests' folder, where none is (the case there also puts a
// damaged and a foreign library in its place).

#include "database/DatabaseFactory.h"
#include "database/ErrorSink.h"
#include "database/MySQLBackEnd.h"
#include "platform/ProgramPaths.h"
#include "tests/support/MariaDbTestServer.h"

#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>
#include <stdexcept>

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::HasSubstr;

namespace {

// The texts the process-wide default sink receives while the object lives.
class DefaultSinkRecorder {
 public:
  DefaultSinkRecorder() {
    database::setDefaultErrorSink([this](const std::string& text) { m_texts.push_back(text); });
  }
  ~DefaultSinkRecorder() { database::setDefaultErrorSink({}); }
  const std::vector<std::string>& texts() const { return m_texts; }

 private:
  std::vector<std::string> m_texts;
};

#if QV_MODULE_BESIDE

// Whether a library of that name is in the process now (it is not loaded by asking).
bool isLoaded(const char* library) {
  void* handle = ::dlopen(library, RTLD_NOW | RTLD_NOLOAD);
  if (handle) ::dlclose(handle);
  return handle != nullptr;
}

const std::string kModulePath = (platform::programFolder() / database::kMySQLModuleName).string();

TEST(MySQLModule, TheFirstConnectionLoadsTheModuleBesideTheProgramAndWorks) {
  EXPECT_FALSE(isLoaded(kModulePath.c_str()));
  EXPECT_FALSE(isLoaded("libmysqlpp.so.3"));

  std::unique_ptr<CDatabaseLayer> db(DatabaseFactory::Instance().CreateObject("mysql"));
  ASSERT_NE(db, nullptr);
  EXPECT_TRUE(isLoaded(kModulePath.c_str()));
  EXPECT_TRUE(isLoaded("libmysqlpp.so.3"));

  const auto& login = qvtest::mariaDbTestServer();
  const std::string name = qvtest::uniqueDatabaseName("module");
  ASSERT_TRUE(db->Create(login.socket, name, login.user, login.password));
  ASSERT_TRUE(db->CreateArticleTables());
  const int stage = db->AddArticleStage(0, "stage");
  ASSERT_NE(stage, 0);
  ASSERT_NE(db->AddArticle(stage, "article"), 0);
  std::vector<ArticleNodeRecord> nodes;
  ASSERT_TRUE(db->LoadArticleTree(nodes));
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_EQ(qvtest::mariaDbClient("SELECT name FROM tree_table ORDER BY id;", name), "stage\narticle\n");
  EXPECT_TRUE(db->Close());

  // The module's list of a server's databases.
  EXPECT_THAT(database::listServerDatabases({login.socket, 0, login.user, login.password}), Contains(name));
}

TEST(MySQLModule, AConnectionFromTheModuleReportsToTheProgramsDefaultSink) {
  DefaultSinkRecorder recorder;
  std::unique_ptr<CDatabaseLayer> db(DatabaseFactory::Instance().CreateObject("mysql"));
  ASSERT_NE(db, nullptr);
  const auto& login = qvtest::mariaDbTestServer();
  EXPECT_FALSE(db->Open(login.socket, qvtest::uniqueDatabaseName("missing"), login.user, login.password));
  ASSERT_EQ(recorder.texts().size(), 1u);
  EXPECT_THAT(recorder.texts()[0], HasSubstr("Unknown database"));

  // A failed listing arrives as the library's text.
  try {
    database::listServerDatabases({login.socket, 0, login.user, login.password + "-wrong"});
    ADD_FAILURE() << "a wrong password listed databases";
  } catch (const std::runtime_error& error) {
    EXPECT_THAT(error.what(), HasSubstr("Access denied"));
  }
}

#else

// What the factory and the server list give when the module cannot be used; the reason
// must name the module.
void expectLoadFailure(const std::string& reasonPart) {
  DefaultSinkRecorder recorder;
  std::unique_ptr<CDatabaseLayer> db(DatabaseFactory::Instance().CreateObject("mysql"));
  EXPECT_EQ(db, nullptr);
  ASSERT_EQ(recorder.texts().size(), 1u);
  EXPECT_THAT(recorder.texts()[0], HasSubstr("The MySQL back end could not be loaded: "));
  EXPECT_THAT(recorder.texts()[0], HasSubstr(database::kMySQLModuleName));
  EXPECT_THAT(recorder.texts()[0], HasSubstr(reasonPart));

  try {
    database::listServerDatabases({"localhost", 0, "user", ""});
    ADD_FAILURE() << "listed databases without the back end";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(error.what(), recorder.texts()[0]);
  }
  // Still usable: the file back end does not depend on the module.
  EXPECT_NE(std::unique_ptr<CDatabaseLayer>(DatabaseFactory::Instance().CreateObject("sqlite3")), nullptr);
}

// One case, so that no other process of this program sees the files put beside it.
TEST(MySQLModule, AMissingDamagedOrForeignModuleGivesNoBackEndAndAClearMessage) {
  const fs::path beside = platform::programFolder() / database::kMySQLModuleName;
  ASSERT_FALSE(fs::exists(beside));
  struct Removal {
    fs::path path;
    ~Removal() { fs::remove(path); }
  } removal{beside};

  expectLoadFailure("No such file");

  // Damaged: an ELF header and then nothing sensible.
  std::ofstream(beside, std::ios::binary) << std::string(
                                                 "\x7f"
                                                 "ELF\x02\x01\x01",
                                                 7)
                                          << std::string(200, '\xee');
  expectLoadFailure(beside.string());

  // A library that loads but is not the back end.
  Dl_info sqlite{};
  ASSERT_NE(::dladdr(reinterpret_cast<void*>(&sqlite3_libversion), &sqlite), 0);
  fs::copy_file(fs::canonical(sqlite.dli_fname), beside, fs::copy_options::overwrite_existing);
  expectLoadFailure("has no entry point");
}

#endif

}  // namespace
