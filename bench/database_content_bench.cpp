// Saving and loading 10 MB of article content (HTML 6 MB, rich text 2 MB, code 2 MB)
// through the files the article document hands over.

#include "bench/database_bench_folder.h"
#include "database/CSqlite3Connect.h"

#include <benchmark/benchmark.h>
#include <fstream>

namespace {

constexpr size_t kMegabyte = 1024 * 1024;

// Byte i is seed + (i * 7919) % 61, so with seed 'A' byte 0 is 'A' and byte 1 is 'A' + 50 = 's'.
// 61 is prime and does not divide 7919, so the pattern runs through 61 different values before it
// repeats. The stream is a temporary, closed at the end of its statement, so the file is complete
// on return.
void writeSample(const std::filesystem::path& file, size_t size, char seed) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + (i * 7919) % 61);
  std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Member order matters: folder comes first because the paths are built from it, and it is
// destroyed last, so db is gone before the directory is removed.
struct ContentSetUp {
  BenchFolder folder{"qv-content-bench"};
  CSqlite3Connect db;
  int article = 0;
  std::filesystem::path html = folder.path() / "in.html", rich = folder.path() / "in.rtf",
                        code = folder.path() / "in.code";

  ContentSetUp() {
    writeSample(html, 6 * kMegabyte, 'A');
    writeSample(rich, 2 * kMegabyte, 'a');
    writeSample(code, 2 * kMegabyte, '0');
    db.Create((folder.path() / "content.adb").string(), {}, {}, {});
    db.CreateArticleTables();
    article = db.AddArticle(0, "large");
  }
  // Every call stores to the same article, so a repeated save meets content that is already there.
  // Any result but Stored counts as a failure.
  bool save() {
    return db.SaveArticleContent(article, {html, rich, code}, "C++", CDatabaseLayer::SaveCondition::Always) ==
           CDatabaseLayer::ContentSave::Stored;
  }
};

void BM_SaveArticleContent10MB(benchmark::State& state) {
  ContentSetUp setUp;
  for (auto _ : state) {
    if (!setUp.save()) {
      state.SkipWithError("the save failed");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * 10 * kMegabyte);
}
BENCHMARK(BM_SaveArticleContent10MB)->Unit(benchmark::kMillisecond);

void BM_LoadArticleContent10MB(benchmark::State& state) {
  ContentSetUp setUp;
  // An error set before the loop makes the loop body run zero times, so a failed save is never
  // timed as a load.
  if (!setUp.save()) state.SkipWithError("the save failed");
  const auto& out = setUp.folder.path();
  for (auto _ : state) {
    std::string language;
    if (!setUp.db.LoadArticleContent(setUp.article, {out / "out.html", out / "out.rtf", out / "out.code"}, language)) {
      state.SkipWithError("the load failed");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * 10 * kMegabyte);
}
BENCHMARK(BM_LoadArticleContent10MB)->Unit(benchmark::kMillisecond);

}  // namespace
