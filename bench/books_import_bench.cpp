// Importing a generated tree of 50,000 files (500 folders of 100 files, half of them matching
// the filter) into a new, empty book database: the program's import as the Books pane runs it
// (the walk, the progress dialog kept up to date, the additions and their records, one
// transaction), beside an anchor that walks the same tree and inserts the same rows into the
// same schema with the SQLite C API. Each figure carries the peak memory the import took
// (peak_MB). The walk alone and `find` over the tree show where the time goes. The tree is
// made once per run in a scratch folder, before any timing, and removed at exit.

#include "bench/PeakMemory.h"
#include "bench/QtBenchApplication.h"
#include "bench/database_bench_folder.h"
#include "books/FolderImport.h"
#include "books/widgets/BookImport.h"
#include "database/CDatabaseLayer.h"
#include "database/DatabaseFactory.h"
#include "database/NodeRecords.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kFilesPerFolder = 100;
constexpr const char* kFilter = ".pdf;.txt;.chm;.doc;.xls;.ppt;.rtf";

// `files` files in folders of 100, ten folders to a shelf; every other file a ".pdf".
class GeneratedTree {
 public:
  explicit GeneratedTree(int files) : m_folder("qv-books-bench") {
    for (int folder = 0; folder < files / kFilesPerFolder; ++folder) {
      const fs::path dir = root() / ("shelf" + std::to_string(folder / 10)) / ("folder" + std::to_string(folder));
      fs::create_directories(dir);
      for (int file = 0; file < kFilesPerFolder; ++file)
        std::ofstream(dir / ("book" + std::to_string(file) + (file % 2 ? ".pdf" : ".bin")));
    }
  }
  fs::path root() const { return m_folder.path() / "tree"; }
  std::string databaseFile() const { return (m_folder.path() / "import.bdb").string(); }

 private:
  BenchFolder m_folder;
};

const GeneratedTree& tree(int files) {
  static std::map<int, std::unique_ptr<GeneratedTree>> made;
  std::unique_ptr<GeneratedTree>& entry = made[files];
  if (!entry) entry = std::make_unique<GeneratedTree>(files);
  return *entry;
}

// A new book database with the program's schema, closed again: both sides start from it.
bool makeEmptyBookDatabase(const std::string& file) {
  fs::remove(file);
  std::unique_ptr<CDatabaseLayer> database(DatabaseFactory::Instance().CreateObject("sqlite3"));
  const bool made = database->Create(file, {}, {}, {}) && database->CreateBookTables();
  database->Close();
  return made;
}

// The walk alone, with a target that stores nothing.
class CountingTarget : public books::ImportTarget {
 public:
  int AddStage(int, const std::string&) override { return ++m_next; }
  int AddBook(int, const std::string&) override { return ++m_next; }
  bool KeepGoing(const std::string&, std::size_t) override { return true; }

 private:
  int m_next = 0;
};

void BM_WalkTheTreeOnly(benchmark::State& state) {
  const books::ExtensionList extensions(kFilter);
  const GeneratedTree& generated = tree(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    CountingTarget target;
    benchmark::DoNotOptimize(books::importFolder(generated.root().string(), true, 0, extensions, target).books);
  }
}
BENCHMARK(BM_WalkTheTreeOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Arg(50000);

void BM_FindOverTheTree(benchmark::State& state) {
  const std::string command = "find '" + tree(static_cast<int>(state.range(0))).root().string() + "' > /dev/null";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("find failed");
}
BENCHMARK(BM_FindOverTheTree)->Unit(benchmark::kMillisecond)->UseRealTime()->Arg(50000);

void BM_ImportBooks_Project(benchmark::State& state) {
  bench::qtApplication();
  const books::ExtensionList extensions(kFilter);
  const GeneratedTree& generated = tree(static_cast<int>(state.range(0)));
  bench::PeakMemory memory;
  std::size_t books = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (!makeEmptyBookDatabase(generated.databaseFile())) state.SkipWithError("the database could not be made");
    std::unique_ptr<CDatabaseLayer> database(DatabaseFactory::Instance().CreateObject("sqlite3"));
    if (!database->Open(generated.databaseFile(), {}, {}, {})) state.SkipWithError("the database did not open");
    std::vector<BookNodeRecord> records;  // as the pane keeps them
    state.ResumeTiming();
    const books::NodeAdder addStage = [&](int parentId, const std::string& name) {
      const int id = database->AddBookStage(parentId, name);
      if (id != 0) records.push_back({id, parentId, NODE_STAGE, name});
      return id;
    };
    const books::NodeAdder addBook = [&](int parentId, const std::string& path) {
      const int id = database->AddBook(parentId, path);
      if (id != 0) records.push_back({id, parentId, NODE_LEAF, path});
      return id;
    };
    const books::ImportOutcome outcome =
        books::runImport(*database, generated.root().string(), true, 0, extensions, addStage, addBook, nullptr);
    books = outcome.report.books;
    if (!outcome.stored || outcome.report.hasProblems()) state.SkipWithError("the import failed");
    state.PauseTiming();
    database->Close();
    state.ResumeTiming();
  }
  state.counters["peak_MB"] = memory.peakMegabytes();
  state.counters["books"] = static_cast<double>(books);
}
BENCHMARK(BM_ImportBooks_Project)->Unit(benchmark::kMillisecond)->UseRealTime()->Arg(50000);

// The anchor: a recursive walk of the tree, every folder a stage row and
// every file whose lower-cased extension is in the filter a book row holding its full path,
// inserted with prepared statements in one transaction.
class AnchorImport {
 public:
  explicit AnchorImport(sqlite3* db) : m_db(db) {
    sqlite3_prepare_v2(db, "INSERT INTO tree_table (parent_id, path_name) VALUES (?1, ?2);", -1, &m_stage, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO tree_table (parent_id, type, path_name) VALUES (?1, 1, ?2);", -1, &m_book,
                       nullptr);
    for (std::size_t start = 0;;) {
      const std::string filter = kFilter;
      const std::size_t end = filter.find(';', start);
      m_extensions.push_back(filter.substr(start, end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
  ~AnchorImport() {
    sqlite3_finalize(m_stage);
    sqlite3_finalize(m_book);
  }
  AnchorImport(const AnchorImport&) = delete;
  AnchorImport& operator=(const AnchorImport&) = delete;

  // Directory order, the type the listing gives, a status call only for links: as lean as
  // a walk gets.
  void walk(const std::string& folder, int parentId) {
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) return;
    while (const dirent* entry = ::readdir(listing)) {
      const char* name = entry->d_name;
      if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
      const std::string path = folder + '/' + name;
      unsigned char type = entry->d_type;
      struct stat status {};
      if ((type == DT_LNK || type == DT_UNKNOWN) && ::stat(path.c_str(), &status) == 0)
        type = S_ISDIR(status.st_mode) ? DT_DIR : S_ISREG(status.st_mode) ? DT_REG : DT_UNKNOWN;
      if (type == DT_DIR) {
        walk(path, insert(m_stage, parentId, name));
      } else if (type == DT_REG && wanted(name)) {
        insert(m_book, parentId, path);
        ++books;
      }
    }
    ::closedir(listing);
  }
  std::size_t books = 0;

 private:
  bool wanted(const char* name) const {
    const char* dot = std::strrchr(name, '.');
    if (dot == nullptr) return false;
    std::string extension(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::find(m_extensions.begin(), m_extensions.end(), extension) != m_extensions.end();
  }
  int insert(sqlite3_stmt* statement, int parentId, const std::string& text) {
    sqlite3_bind_int(statement, 1, parentId);
    sqlite3_bind_text(statement, 2, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    sqlite3_step(statement);
    sqlite3_reset(statement);
    return static_cast<int>(sqlite3_last_insert_rowid(m_db));
  }

  sqlite3* m_db;
  sqlite3_stmt* m_stage = nullptr;
  sqlite3_stmt* m_book = nullptr;
  std::vector<std::string> m_extensions;
};

void BM_ImportBooks_Anchor(benchmark::State& state) {
  const GeneratedTree& generated = tree(static_cast<int>(state.range(0)));
  bench::PeakMemory memory;
  std::size_t books = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (!makeEmptyBookDatabase(generated.databaseFile())) state.SkipWithError("the database could not be made");
    sqlite3* db = nullptr;
    sqlite3_open_v2(generated.databaseFile().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    state.ResumeTiming();
    sqlite3_exec(db, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr);
    {
      AnchorImport import(db);
      import.walk(generated.root().string(), 0);
      books = import.books;
    }
    if (sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr) != SQLITE_OK) state.SkipWithError("the commit failed");
    state.PauseTiming();
    sqlite3_close(db);
    state.ResumeTiming();
  }
  state.counters["peak_MB"] = memory.peakMegabytes();
  state.counters["books"] = static_cast<double>(books);
}
BENCHMARK(BM_ImportBooks_Anchor)->Unit(benchmark::kMillisecond)->UseRealTime()->Arg(50000);

}  // namespace
