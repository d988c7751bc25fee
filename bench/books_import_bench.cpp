// Importing a generated tree of 50,000 files (500 folders of 100 files, half of them
// matching the filter) into a new book database in one transaction, beside `find` listing
// the same tree. The tree is made once per run in a temporary folder and removed at exit.

#include "books/FolderImport.h"
#include "database/CDatabaseLayer.h"
#include "database/DatabaseFactory.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kFolders = 500;
constexpr int kFilesPerFolder = 100;

struct GeneratedTree {
  fs::path root = fs::temp_directory_path() / ("qv-books-bench-" + std::to_string(::getpid()));
  GeneratedTree() {
    for (int folder = 0; folder < kFolders; ++folder) {
      const fs::path dir = root / ("shelf" + std::to_string(folder / 50)) / ("folder" + std::to_string(folder));
      fs::create_directories(dir);
      for (int file = 0; file < kFilesPerFolder; ++file)
        std::ofstream(dir / ("book" + std::to_string(file) + (file % 2 ? ".pdf" : ".bin")));
    }
  }
  ~GeneratedTree() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
};

const GeneratedTree& tree() {
  static const GeneratedTree made;
  return made;
}

class DatabaseTarget : public books::ImportTarget {
 public:
  explicit DatabaseTarget(CDatabaseLayer& database) : m_database(database) {}
  int AddStage(int parentId, const std::string& name) override { return m_database.AddBookStage(parentId, name); }
  int AddBook(int parentId, const std::string& path) override { return m_database.AddBook(parentId, path); }
  bool KeepGoing(const std::string&, std::size_t) override { return true; }

 private:
  CDatabaseLayer& m_database;
};

// The walk alone, with a target that stores nothing: what the import costs beside the database.
class CountingTarget : public books::ImportTarget {
 public:
  int AddStage(int, const std::string&) override { return ++m_next; }
  int AddBook(int, const std::string&) override { return ++m_next; }
  bool KeepGoing(const std::string&, std::size_t) override { return true; }

 private:
  int m_next = 0;
};

void BM_WalkTheTreeOnly(benchmark::State& state) {
  const books::ExtensionList extensions(".pdf;.txt;.chm;.doc;.xls;.ppt;.rtf");
  tree();  // made before the timing starts
  for (auto _ : state) {
    CountingTarget target;
    benchmark::DoNotOptimize(books::importFolder(tree().root.string(), true, 0, extensions, target).books);
  }
}
BENCHMARK(BM_WalkTheTreeOnly)->Unit(benchmark::kMillisecond);

void BM_FindOverTheTree(benchmark::State& state) {
  const std::string command = "find '" + tree().root.string() + "' > /dev/null";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("find failed");
}
BENCHMARK(BM_FindOverTheTree)->Unit(benchmark::kMillisecond);

void BM_ImportTheTreeIntoANewBookDatabase(benchmark::State& state) {
  const fs::path file = tree().root.string() + ".bdb";  // the tree is made before the timing starts
  const books::ExtensionList extensions(".pdf;.txt;.chm;.doc;.xls;.ppt;.rtf");
  std::size_t books = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(file);
    std::unique_ptr<CDatabaseLayer> database(DatabaseFactory::Instance().CreateObject("sqlite3"));
    if (!database->Create(file.string(), {}, {}, {}) || !database->CreateBookTables()) state.SkipWithError("create");
    state.ResumeTiming();
    DatabaseTarget target(*database);
    database->BeginTransaction();
    books = books::importFolder(tree().root.string(), true, 0, extensions, target).books;
    database->CommitTransaction();
    state.PauseTiming();
    database->Close();
    state.ResumeTiming();
  }
  state.counters["books"] = static_cast<double>(books);
  fs::remove(file);
}
BENCHMARK(BM_ImportTheTreeIntoANewBookDatabase)->Unit(benchmark::kMillisecond);

}  // namespace
