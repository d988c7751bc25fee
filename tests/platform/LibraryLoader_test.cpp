// Loading shared libraries by absolute path only.

#include "platform/LibraryLoader.h"

#include "tests/support/TestEnvironment.h"

#include <dlfcn.h>
#include <fstream>
#include <gtest/gtest.h>

namespace {

TEST(LibraryLoaderTest, LoadsByAbsolutePathAndBesideTheProgram) {
  std::string error;
  void* handle = platform::loadLibrary(QV_STAMPED_LIBRARY, error);
  ASSERT_NE(handle, nullptr) << error;
  using Answer = int (*)();
  const auto answer = reinterpret_cast<Answer>(::dlsym(handle, "qv_stamped_library_answer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  // The test program lies beside the library, as the programs lie beside theirs.
  EXPECT_EQ(platform::loadLibraryBesideProgram(QV_STAMPED_LIBRARY_NAME, error), handle) << error;
}

TEST(LibraryLoaderTest, ReportsWhatCannotBeLoaded) {
  const auto folder = qvtest::freshFolder();
  std::ofstream(folder / "fake.so") << "not a library";
  const std::vector<std::filesystem::path> paths = {
      QV_STAMPED_LIBRARY_NAME,  // a bare name would go through the search order
      folder / "missing.so", folder / "fake.so", folder};
  for (const auto& path : paths) {
    std::string error;
    EXPECT_EQ(platform::loadLibrary(path, error), nullptr) << path;
    EXPECT_FALSE(error.empty()) << path;
  }
}

// The table a module gives, as the stamped library gives it.
struct StampedTable {
  int version;
  int answer;
};

TEST(LibraryLoaderTest, AModuleTableIsTakenOnlyFromAModuleOfTheProgramsVersion) {
  std::string error;
  const StampedTable* table = platform::loadModuleTableBesideProgram<StampedTable>(
      QV_STAMPED_LIBRARY_NAME, "qv_stamped_library_table", 3, error);
  ASSERT_NE(table, nullptr) << error;
  EXPECT_EQ(table->answer, 42);
  EXPECT_EQ(error, "");

  // Each refusal names the module and why.
  struct Refusal {
    const char* fileName;
    const char* entryName;
    int version;
    std::string reason;
  };
  const std::vector<Refusal> refusals = {
      {QV_STAMPED_LIBRARY_NAME, "qv_stamped_library_table", 4,
       std::string(QV_STAMPED_LIBRARY_NAME) + " is of another version than the program"},
      {QV_STAMPED_LIBRARY_NAME, "qv_no_such_table", 3,
       std::string(QV_STAMPED_LIBRARY_NAME) + " has no entry point qv_no_such_table"},
      {"libqvnosuchmodule.so", "qv_stamped_library_table", 3, "libqvnosuchmodule.so"},
  };
  for (const Refusal& refusal : refusals) {
    error.clear();
    EXPECT_EQ(platform::loadModuleTableBesideProgram<StampedTable>(refusal.fileName, refusal.entryName, refusal.version,
                                                                   error),
              nullptr)
        << refusal.reason;
    EXPECT_NE(error.find(refusal.reason), std::string::npos) << error;
  }
}

}  // namespace

TEST(LibraryLoaderTest, AScopedLibraryIsClosedWhenItGoes) {
  // A copy of its own (another file, so the loader keeps it apart), which no other test of
  // this process has loaded.
  const std::filesystem::path copy = qvtest::freshFolder() / "libstamped-copy.so";
  std::filesystem::copy_file(QV_STAMPED_LIBRARY, copy);
  ASSERT_EQ(::dlopen(copy.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
  {
    platform::ScopedLibrary library(copy);
    ASSERT_TRUE(library.isLoaded()) << library.error();
    EXPECT_EQ(library.error(), "");
    using Answer = int (*)();
    const auto answer = reinterpret_cast<Answer>(library.symbol("qv_stamped_library_answer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(library.symbol("no_such_symbol"), nullptr);
  }
  EXPECT_EQ(::dlopen(copy.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);

  platform::ScopedLibrary missing(qvtest::freshFolder() / "libabout.so");
  EXPECT_FALSE(missing.isLoaded());
  EXPECT_NE(missing.error(), "");
  EXPECT_EQ(missing.symbol("ShowAbout"), nullptr);
  platform::ScopedLibrary relative("libabout.so");
  EXPECT_FALSE(relative.isLoaded());
}
