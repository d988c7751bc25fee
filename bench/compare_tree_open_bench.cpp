// Opening an article database of 10,000, 100,000 and 1,000,000 nodes: the pane reading
// the tree and showing it, beside a C API program reading the same rows into a vector.
// The pane exists before the open, as in the program; each figure carries the peak memory
// the open took (peak_MB). The same on the realistic tree (bench/RealisticTree.h) of one and
// three million nodes.

#include "articles/widgets/CArticleTreeView.h"
#include "bench/AnchorQueries.h"
#include "bench/ComparisonLibrary.h"
#include "bench/PeakMemory.h"
#include "bench/QtBenchApplication.h"
#include "bench/RealisticTree.h"
#include "panes/OpenDatabase.h"
#include "platform/SystemInit.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <memory>
#include <optional>

namespace {

// As the program does at its start, before the files are written.
const bool sqliteSetUp = platform::initializeSqlite();

// The pane opening the file and painting its tree.
void openInPane(benchmark::State& state, const std::string& file, int nodes) {
  if (!sqliteSetUp) state.SkipWithError("SQLite could not be set up");
  bench::qtApplication();
  bench::PeakMemory memory;
  for (auto _ : state) {
    state.PauseTiming();
    panes::OpenDatabase database;
    auto pane = std::make_unique<CArticleTreeView>(database);
    pane->SetDialogs({{}, [&file](QWidget*) { return std::optional<std::string>(file); }, {}});
    pane->resize(300, 800);
    pane->show();
    QCoreApplication::processEvents();
    state.ResumeTiming();
    pane->OnOpenArticleDatabase();
    QCoreApplication::processEvents();  // the tree is painted
    if (pane->Model()->recordCount() != static_cast<size_t>(nodes)) state.SkipWithError("the tree is incomplete");
    state.PauseTiming();
    pane.reset();
    state.ResumeTiming();
  }
  state.counters["peak_MB"] = memory.peakMegabytes();
}

// The C API reading the same rows into a vector.
void readRows(benchmark::State& state, const std::string& file, int nodes) {
  bench::PeakMemory memory;
  for (auto _ : state) {
    bench::AnchorDatabase database(file);
    const std::vector<bench::AnchorRow> rows = database.rows();
    if (rows.size() != static_cast<size_t>(nodes)) state.SkipWithError("the rows are incomplete");
    benchmark::DoNotOptimize(rows.data());
  }
  state.counters["peak_MB"] = memory.peakMegabytes();
}

void BM_OpenTree_Project(benchmark::State& state) {
  const int nodes = static_cast<int>(state.range(0));
  openInPane(state, bench::comparisonLibrary(nodes), nodes);
}

void BM_OpenTree_Anchor(benchmark::State& state) {
  const int nodes = static_cast<int>(state.range(0));
  readRows(state, bench::comparisonLibrary(nodes), nodes);
}

void BM_OpenRealisticTree_Project(benchmark::State& state) {
  const int nodes = static_cast<int>(state.range(0));
  openInPane(state, bench::realisticLibrary(nodes), nodes);
}

void BM_OpenRealisticTree_Anchor(benchmark::State& state) {
  const int nodes = static_cast<int>(state.range(0));
  readRows(state, bench::realisticLibrary(nodes), nodes);
}

void sizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->Unit(benchmark::kMillisecond)->UseRealTime()->Arg(10000)->Arg(100000);
}
void millionNodes(benchmark::internal::Benchmark* benchmark) {
  benchmark->Unit(benchmark::kMillisecond)->UseRealTime()->Arg(1000000)->Iterations(1);
}

BENCHMARK(BM_OpenTree_Project)->Apply(sizes);
BENCHMARK(BM_OpenTree_Anchor)->Apply(sizes);
BENCHMARK(BM_OpenTree_Project)->Apply(millionNodes);
BENCHMARK(BM_OpenTree_Anchor)->Apply(millionNodes);
void realisticSizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->Unit(benchmark::kMillisecond)->UseRealTime()->Arg(1000000)->Arg(3000000)->Iterations(1);
}
BENCHMARK(BM_OpenRealisticTree_Project)->Apply(realisticSizes);
BENCHMARK(BM_OpenRealisticTree_Anchor)->Apply(realisticSizes);

}  // namespace
