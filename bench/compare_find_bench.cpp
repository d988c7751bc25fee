// Find with 90,000 hits among 100,000 titles: the article pane's Find filling the
// search-result pane, beside a C API program reading the rows a LIKE selects. The same over
// the realistic tree of a million nodes (bench/RealisticTree.h), where about 5% of the
// articles match.

#include "articles/widgets/CArticleTreeView.h"
#include "bench/AnchorQueries.h"
#include "bench/ComparisonLibrary.h"
#include "bench/PeakMemory.h"
#include "bench/QtBenchApplication.h"
#include "bench/RealisticTree.h"
#include "panes/CSearchResultView.h"
#include "panes/OpenDatabase.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <optional>

namespace {

constexpr int kNodes = 100000;
constexpr size_t kHits = kNodes / (bench::kArticlesPerStage + 1) * bench::kFindHitsPerStage;

// The pane's Find for `text` over `file`, to the results painted; `hits` is what it must find.
void findInPane(benchmark::State& state, const std::string& file, const char* text, std::size_t hits) {
  bench::qtApplication();
  panes::OpenDatabase database;
  CArticleTreeView pane(database);
  CSearchResultView results;
  results.resize(600, 400);
  results.show();
  pane.SetDialogs({{},
                   [&file](QWidget*) { return std::optional<std::string>(file); },
                   [text](QWidget*) { return std::optional<QString>(QString::fromLatin1(text)); }});
  pane.SetSearchResultProvider([&results] { return &results; });
  pane.OnOpenArticleDatabase();
  QCoreApplication::processEvents();
  bench::PeakMemory memory;
  for (auto _ : state) {
    pane.OnFindInDatabase();
    QCoreApplication::processEvents();  // the results are painted
  }
  if (results.Results().size() != hits) state.SkipWithError("the hits are not all there");
  state.counters["peak_MB"] = memory.peakMegabytes();
}

// The same rows read through the C API with LIKE.
void findWithLike(benchmark::State& state, const std::string& file, const char* text, std::size_t hits) {
  bench::AnchorDatabase database(file);
  const std::string pattern = std::string("%") + text + "%";
  bench::PeakMemory memory;
  for (auto _ : state) {
    const std::vector<bench::AnchorRow> rows = database.rows(pattern.c_str());
    if (rows.size() != hits) state.SkipWithError("the hits are not all there");
    benchmark::DoNotOptimize(rows.data());
  }
  state.counters["peak_MB"] = memory.peakMegabytes();
}

void BM_Find_Project(benchmark::State& state) {
  findInPane(state, bench::comparisonLibrary(kNodes), bench::kFindText, kHits);
}
BENCHMARK(BM_Find_Project)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Find_Anchor(benchmark::State& state) {
  findWithLike(state, bench::comparisonLibrary(kNodes), bench::kFindText, kHits);
}
BENCHMARK(BM_Find_Anchor)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FindRealistic_Project(benchmark::State& state) {
  const int nodes = static_cast<int>(state.range(0));
  findInPane(state, bench::realisticLibrary(nodes), bench::kRealisticFindText,
             bench::realisticFindHits(bench::realisticTree(nodes)));
}
BENCHMARK(BM_FindRealistic_Project)->Unit(benchmark::kMillisecond)->UseRealTime()->Arg(1000000);

void BM_FindRealistic_Anchor(benchmark::State& state) {
  const int nodes = static_cast<int>(state.range(0));
  findWithLike(state, bench::realisticLibrary(nodes), bench::kRealisticFindText,
               bench::realisticFindHits(bench::realisticTree(nodes)));
}
BENCHMARK(BM_FindRealistic_Anchor)->Unit(benchmark::kMillisecond)->UseRealTime()->Arg(1000000);

}  // namespace
