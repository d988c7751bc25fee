// Decoding and the section and page indexes of rfc5661.txt (617 pages, 1.5 MB), beside
// grep counting the same two patterns in the same file (BM_GrepBothPatterns: two grep
// runs, as a user would time them; "\r?" because grep works on the raw CRLF lines):
//   grep -cP '^\d+\.[\d+\.]*\s{0,2}\w+?.+?\r?$' rfc5661.txt
//   grep -cP '^.+?\[(Page\s+\d+)\]\r?$' rfc5661.txt

#include "rfc/RfcIndex.h"
#include "rfc/TextDecoding.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

const std::string kLargeRfc = std::string(QV_TEST_DATA_DIR) + "/rfc/rfc5661.txt";

const std::string& largeRfcBytes() {
  static const std::string bytes = [] {
    std::ifstream file(kLargeRfc, std::ios::binary);
    std::ostringstream read;
    read << file.rdbuf();
    return read.str();
  }();
  return bytes;
}

const std::wstring& largeRfc() {
  static const std::wstring text = rfc::decodeUtf8(largeRfcBytes());
  return text;
}

void BM_Decode(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(rfc::decodeUtf8(largeRfcBytes()));
}

// The same bytes straight into UTF-16 units, as the reader's view gets them.
void BM_DecodeUtf16(benchmark::State& state) {
  std::u16string units(largeRfcBytes().size(), u'\0');
  for (auto _ : state) benchmark::DoNotOptimize(rfc::decodeUtf8(largeRfcBytes(), units.data()));
}

void BM_SectionIndex(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(rfc::buildSectionIndex(largeRfc()));
}

void BM_PageIndex(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(rfc::buildPageIndex(largeRfc()));
}

void BM_BothIndexes(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(rfc::buildSectionIndex(largeRfc()));
    benchmark::DoNotOptimize(rfc::buildPageIndex(largeRfc()));
  }
}

// Runs `grep -cP pattern file` with its output discarded; false when it could not run.
bool runGrepCount(const std::string& pattern) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> arguments = {"grep", "-cP", pattern, kLargeRfc};
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const bool started = ::posix_spawnp(&pid, "grep", &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  return started && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status);
}

void BM_GrepBothPatterns(benchmark::State& state) {
  for (auto _ : state) {
    if (!runGrepCount(R"(^\d+\.[\d+\.]*\s{0,2}\w+?.+?\r?$)") || !runGrepCount(R"(^.+?\[(Page\s+\d+)\]\r?$)")) {
      state.SkipWithError("grep could not run");
      break;
    }
  }
}

}  // namespace

BENCHMARK(BM_GrepBothPatterns)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Decode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeUtf16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SectionIndex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageIndex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BothIndexes)->Unit(benchmark::kMillisecond);

// Hostile layout: lines ending in a lone CR or a form feed, so that the text holds no
// '\n' at all and is one long "line" for the fast line search. The section index must
// stay linear: the reported complexity should be O(N), and 400 KB should take
// milliseconds (it once took seconds).
std::wstring headingsWithoutLineFeeds(std::size_t bytes, char end) {
  std::string text;
  // Short headings, densely: the more matches, the more a rescan after each one costs.
  while (text.size() < bytes) text += std::string("1. Ab") + end;
  return rfc::decodeUtf8(text);
}

void sectionIndexWithoutLineFeeds(benchmark::State& state, char end) {
  const std::wstring text = headingsWithoutLineFeeds(static_cast<std::size_t>(state.range(0)), end);
  for (auto _ : state) benchmark::DoNotOptimize(rfc::buildSectionIndex(text));
  state.SetComplexityN(state.range(0));
}

void BM_SectionIndexLoneCrLines(benchmark::State& state) { sectionIndexWithoutLineFeeds(state, '\r'); }
void BM_SectionIndexFormFeedLines(benchmark::State& state) { sectionIndexWithoutLineFeeds(state, '\f'); }

BENCHMARK(BM_SectionIndexLoneCrLines)
    ->RangeMultiplier(2)
    ->Range(50 << 10, 400 << 10)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_SectionIndexFormFeedLines)
    ->RangeMultiplier(2)
    ->Range(50 << 10, 400 << 10)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
