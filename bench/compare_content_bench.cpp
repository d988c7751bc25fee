// Saving and loading an article of 10 MB of HTML and 10 MB of code: the database layer
// (files in, files out), beside a C API program doing the same with the same bytes. The
// save is the program's own Save: it first makes sure that no other program changed the
// article.

#include "bench/AnchorQueries.h"
#include "bench/database_bench_folder.h"
#include "database/CSqlite3Connect.h"
#include "platform/AtomicFile.h"

#include <benchmark/benchmark.h>
#include <fstream>

namespace {

constexpr size_t kMegabyte = 1024 * 1024;

void writeSample(const std::filesystem::path& file, size_t size, char seed) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + (i * 7919) % 61);
  std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readBytes(const std::filesystem::path& file) {
  std::string bytes;
  std::error_code ignored;
  platform::readWholeFile(file, bytes, ignored);
  return bytes;
}

// One article with content, and the three input files.
struct Article {
  BenchFolder folder{"qv-content-comparison"};
  std::string file = (folder.path() / "content.adb").string();
  std::filesystem::path html = folder.path() / "in.html", rich = folder.path() / "in.rtf",
                        code = folder.path() / "in.code";
  std::string outputs[3] = {(folder.path() / "out.html").string(), (folder.path() / "out.rtf").string(),
                            (folder.path() / "out.code").string()};
  int id = 0;

  Article() {
    writeSample(html, 10 * kMegabyte, 'A');
    writeSample(rich, 0, 'a');
    writeSample(code, 10 * kMegabyte, '0');
    CSqlite3Connect db;
    db.Create(file, {}, {}, {});
    db.CreateArticleTables();
    id = db.AddArticle(0, "large");
    db.SaveArticleContent(id, {html, rich, code}, "C++", CDatabaseLayer::SaveCondition::Always);
  }
};

void BM_SaveContent_Project(benchmark::State& state) {
  Article article;
  CSqlite3Connect db;
  db.Open(article.file, {}, {}, {});
  // As the program opens an article before it saves it: the save then knows what is stored.
  std::string language;
  if (!db.LoadArticleContent(article.id, {article.outputs[0], article.outputs[1], article.outputs[2]}, language))
    state.SkipWithError("the load failed");
  for (auto _ : state)
    if (db.SaveArticleContent(article.id, {article.html, article.rich, article.code}, "C++",
                              CDatabaseLayer::SaveCondition::IfUnchanged) != CDatabaseLayer::ContentSave::Stored)
      state.SkipWithError("the save failed");
}
BENCHMARK(BM_SaveContent_Project)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveContent_Anchor(benchmark::State& state) {
  Article article;
  bench::AnchorDatabase db(article.file);
  for (auto _ : state) {
    const std::string html = readBytes(article.html), rich = readBytes(article.rich), code = readBytes(article.code);
    if (!db.storeContent(article.id, html, rich, code)) state.SkipWithError("the save failed");
  }
}
BENCHMARK(BM_SaveContent_Anchor)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadContent_Project(benchmark::State& state) {
  Article article;
  CSqlite3Connect db;
  db.Open(article.file, {}, {}, {});
  for (auto _ : state) {
    std::string language;
    if (!db.LoadArticleContent(article.id, {article.outputs[0], article.outputs[1], article.outputs[2]}, language))
      state.SkipWithError("the load failed");
  }
}
BENCHMARK(BM_LoadContent_Project)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadContent_Anchor(benchmark::State& state) {
  Article article;
  bench::AnchorDatabase db(article.file);
  for (auto _ : state)
    if (!db.loadContent(article.id, article.outputs)) state.SkipWithError("the load failed");
}
BENCHMARK(BM_LoadContent_Anchor)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
