// Building and loading an article tree of 100,000 nodes, as the article pane loads it
// after opening a database.

#include "bench/database_bench_folder.h"
#include "database/CSqlite3Connect.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kStages = 1000;
constexpr int kArticlesPerStage = 99;  // 1000 stages + 99,000 articles = 100,000 nodes

// The id returned for each stage is the parent of its 99 articles, so a stage must be added before
// them. One transaction spans all the inserts; without it SQLite would commit each of the 100,000
// on its own, and the commits would dominate the time.
void fillTree(CSqlite3Connect& db) {
  db.BeginTransaction();
  for (int s = 0; s < kStages; ++s) {
    int stage = db.AddArticleStage(0, "Stage " + std::to_string(s));
    for (int a = 0; a < kArticlesPerStage; ++a) db.AddArticle(stage, "Article " + std::to_string(a) + " — Überblick");
  }
  db.CommitTransaction();
}

void BM_AddArticleTree100k(benchmark::State& state) {
  BenchFolder folder("qv-tree-bench");
  for (auto _ : state) {
    // The connection lives for one iteration, so creating and closing the database are timed with
    // the inserts. The path is the same each time, so the run relies on Create starting afresh
    // over an earlier file.
    CSqlite3Connect db;
    db.Create((folder.path() / "tree.adb").string(), {}, {}, {});
    db.CreateArticleTables();
    fillTree(db);
  }
  state.SetItemsProcessed(state.iterations() * kStages * (kArticlesPerStage + 1));
}
BENCHMARK(BM_AddArticleTree100k)->Unit(benchmark::kMillisecond);

void BM_OpenAndLoadArticleTree100k(benchmark::State& state) {
  BenchFolder folder("qv-tree-bench");
  std::string file = (folder.path() / "tree.adb").string();
  {
    // This scope ends the building connection before timing starts, so the loop opens a finished
    // file.
    CSqlite3Connect db;
    db.Create(file, {}, {}, {});
    db.CreateArticleTables();
    fillTree(db);
  }
  for (auto _ : state) {
    CSqlite3Connect db;
    std::vector<ArticleNodeRecord> nodes;
    // The checks run in order and stop at the first failure; the count also catches a load that
    // succeeds but returns only part of the tree.
    if (!db.Open(file, {}, {}, {}) || !db.LoadArticleTree(nodes) || nodes.size() != 100000u) {
      state.SkipWithError("the tree did not load");
      break;
    }
    benchmark::DoNotOptimize(nodes.data());
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_OpenAndLoadArticleTree100k)->Unit(benchmark::kMillisecond);

}  // namespace
