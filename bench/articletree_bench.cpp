// Building the article tree for 100,000 nodes: the whole reload of the pane (reading the
// database file and placing every node of the tree).

#include "articles/widgets/CArticleTreeView.h"
#include "database/DatabaseFactory.h"
#include "panes/COfficeTreeCtrl.h"
#include "panes/OpenDatabase.h"

#include <QApplication>
#include <QDockWidget>
#include <QTreeWidget>

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <unistd.h>

namespace {

// Times repeated reloads of the article pane on a generated database. The records are built in
// memory, added through the database layer to a scratch file, and opened by the pane's own Open
// command, whose file dialog is replaced by a function answering the path. All of that runs before
// the timed loop. The application object comes first because no widget can be built without it.
constexpr int kNodes = 100000;

// 1,000 stages of 99 articles each, in stored order (a stage before its articles).
std::vector<ArticleNodeRecord> libraryRecords() {
  std::vector<ArticleNodeRecord> records;
  records.reserve(kNodes);
  int id = 0;
  while (id < kNodes) {
    const int stage = ++id;
    records.push_back({stage, 0, NODE_STAGE, "Stage " + std::to_string(stage)});
    // Braced values are evaluated left to right, so the title takes the id just incremented. The
    // last stage is 99901, with articles 99902 to 100000.
    for (int i = 0; i < 99 && id < kNodes; ++i)
      records.push_back({++id, stage, NODE_LEAF, "Article " + std::to_string(id)});
  }
  return records;
}

QApplication& application() {
  // Static because QApplication keeps a reference to argc and uses argv for its whole life.
  static int argc = 1;
  static char name[] = "articletree_bench";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return new QApplication(argc, argv);
  }();
  return *app;
}

// The same library in a database file, made once and removed at exit.
struct LibraryDatabase {
  std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("articletree_bench_" + std::to_string(::getpid()) + ".adb");
  LibraryDatabase() {
    std::unique_ptr<CDatabaseLayer> database(DatabaseFactory::Instance().CreateObject("sqlite3"));
    database->Create(file.string(), {}, {}, {});
    database->CreateArticleTables();
    database->BeginTransaction();
    // The ids the database returns are ignored, so parents match only while a new file numbers its
    // nodes 1, 2, 3 in this order.
    for (const ArticleNodeRecord& record : libraryRecords()) {
      if (record.type == NODE_LEAF)
        database->AddArticle(record.parent_id, record.name);
      else
        database->AddArticleStage(record.parent_id, record.name);
    }
    database->CommitTransaction();
    database->Close();
  }
  ~LibraryDatabase() {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
  }
};

std::string libraryDatabase() {
  static const LibraryDatabase library;
  return library.file.string();
}

void BM_ReloadPane(benchmark::State& state) {
  application();
  const std::string path = libraryDatabase();
  panes::OpenDatabase database;
  CArticleTreeView pane(database);
  pane.SetDialogs({{}, [&path](QWidget*) { return std::optional<std::string>(path); }, {}});
  pane.resize(300, 600);
  pane.show();
  pane.OnOpenArticleDatabase();
  for (auto _ : state) {
    pane.ReloadTree();
    // Inside the timing, so pending layout and paint events count too.
    QCoreApplication::processEvents();
  }
  // Counts top-level rows only: 100000 / 100 = 1000 stages.
  if (pane.Model()->rowCount() != kNodes / 100) state.SkipWithError("the tree is incomplete");
  state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_ReloadPane)->Unit(benchmark::kMillisecond);

}  // namespace
