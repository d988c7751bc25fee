// Decoding and the section and page indexes of rfc5661.txt (617 pages, 1.5 MB), beside
// grep counting the same two patterns in the same file (BM_GrepBothPatterns: two grep
// runs, as a user would time them; "\r?" because grep works on the raw CRLF lines):
//   grep -cP '^\d+\.[\d+\.]*\s{0,2}\w+?.+?\r?$' rfc5661.txt
//   grep -cP '^.+?\[(Page\s+\d+)\]\r?$' rfc5661.txt
// The comparison is made as the reader meets RFCs, one file at a time: every shared RFC
// read, decoded for the view and indexed as the reader opens it (BM_RfcFiles_Project),
// beside the two grep runs over the same files (BM_RfcFiles_Anchor). One bulk file, the
// shared RFCs one after another repeated to 46 MB and indexed the same way
// (BM_RfcIndexJob_Project, beside BM_RfcIndexJob_Anchor), bounds the time and the memory
// (peak_MB) of a text far larger than any RFC: both must grow with the text alone.

#include "bench/PeakMemory.h"
#include "bench/database_bench_folder.h"
#include "rfc/RfcIndex.h"
#include "rfc/TextDecoding.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

const std::string kLargeRfc = std::string(QV_TEST_DATA_DIR) + "/rfc/rfc5661.txt";

// Every RFC the tests hold.
std::vector<std::string> sharedRfcs() {
  std::vector<std::string> files;
  for (const char* name :
       {"rfc1.txt", "rfc20.txt", "rfc791.txt", "rfc2616.txt", "rfc3986.txt", "rfc5661.txt", "rfc8446.txt"})
    files.push_back(std::string(QV_TEST_DATA_DIR) + "/rfc/" + name);
  return files;
}

// What the reader does to open a file: decodes it as it is read into room taken from its
// size, left uninitialised as the view's string is, then builds both indexes over that
// text. The number of headings and labels found; 0 when the file could not be read.
std::size_t indexAsTheReader(const std::string& file) {
  std::unique_ptr<char16_t[]> units;
  std::size_t room = 0;
  const auto grow = [&](std::size_t needed) {
    if (needed > room) {
      std::unique_ptr<char16_t[]> larger(new char16_t[needed]);
      std::copy(units.get(), units.get() + room, larger.get());
      units = std::move(larger);
      room = needed;
    }
    return units.get();
  };
  std::error_code error;
  const std::optional<std::size_t> size = rfc::decodeUtf8File(file, grow, error);
  if (!size) return 0;
  const std::u16string_view text(units.get(), *size);
  return rfc::buildSectionIndex(text).ranges.size() + rfc::buildPageIndex(text).size();
}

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

const char kSectionGrep[] = R"(^\d+\.[\d+\.]*\s{0,2}\w+?.+?\r?$)";
const char kPageGrep[] = R"(^.+?\[(Page\s+\d+)\]\r?$)";

// The highest peak memory of the grep runs so far, in megabytes: each process's whole,
// which counts from this process's size when it starts (the two share memory until
// grep is loaded), so the high-water mark is reset to that size before each start.
double grepPeakMegabytes = 0;

// Runs `grep -chP pattern files...`; the sum of the counts it printed (one line for each
// file), or -1 when it could not run or failed. Its standard error goes where ours goes.
long grepCount(const std::string& pattern, const std::vector<std::string>& files) {
  int output[2];
  if (::pipe(output) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, output[1], 1);
  posix_spawn_file_actions_addclose(&actions, output[0]);
  posix_spawn_file_actions_addclose(&actions, output[1]);
  std::vector<std::string> arguments = {"grep", "-chP", pattern};
  arguments.insert(arguments.end(), files.begin(), files.end());
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::ofstream("/proc/self/clear_refs") << "5";
  pid_t pid = -1;
  const bool started = ::posix_spawnp(&pid, "grep", &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  ::close(output[1]);
  std::string printed;
  char buffer[64];
  for (ssize_t got; started && (got = ::read(output[0], buffer, sizeof buffer)) > 0;)
    printed.append(buffer, static_cast<std::size_t>(got));
  ::close(output[0]);
  int status = 0;
  struct rusage usage {};
  if (!started || ::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) > 1) return -1;
  grepPeakMegabytes = std::max(grepPeakMegabytes, static_cast<double>(usage.ru_maxrss) / 1024.0);
  long count = 0;
  std::istringstream lines(printed);
  for (long perFile = 0; lines >> perFile;) count += perFile;
  return count;
}

void BM_GrepBothPatterns(benchmark::State& state) {
  for (auto _ : state) {
    if (grepCount(kSectionGrep, {kLargeRfc}) < 0 || grepCount(kPageGrep, {kLargeRfc}) < 0) {
      state.SkipWithError("grep could not run");
      break;
    }
  }
}

// The shared RFCs one after another, repeated to 46 MB, in a scratch file.
const std::string& bulkText() {
  static BenchFolder folder("qv-rfc-bulk");
  static const std::string file = [] {
    std::string rfcs;
    for (const std::string& name : sharedRfcs()) {
      std::ifstream in(name, std::ios::binary);
      std::ostringstream read;
      read << in.rdbuf();
      rfcs += read.str();
    }
    const std::string path = (folder.path() / "bulk.txt").string();
    std::ofstream out(path, std::ios::binary);
    for (std::size_t written = 0; !rfcs.empty() && written < (46u << 20); written += rfcs.size()) out << rfcs;
    return path;
  }();
  return file;
}

// Each shared RFC opened as the reader opens it, one after another.
void BM_RfcFiles_Project(benchmark::State& state) {
  const std::vector<std::string> files = sharedRfcs();
  for (auto _ : state) {
    for (const std::string& file : files) {
      if (indexAsTheReader(file) == 0) {
        state.SkipWithError(("nothing was indexed in " + file).c_str());
        return;
      }
    }
  }
}
BENCHMARK(BM_RfcFiles_Project)->Unit(benchmark::kMillisecond)->UseRealTime();

// grep once for each pattern over all the same files.
void BM_RfcFiles_Anchor(benchmark::State& state) {
  const std::vector<std::string> files = sharedRfcs();
  for (auto _ : state) {
    if (grepCount(kSectionGrep, files) <= 0 || grepCount(kPageGrep, files) <= 0) {
      state.SkipWithError("grep could not run, or found nothing");
      break;
    }
  }
}
BENCHMARK(BM_RfcFiles_Anchor)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RfcIndexJob_Project(benchmark::State& state) {
  const std::string& file = bulkText();
  std::size_t found = 0;
  bench::PeakMemory memory;
  for (auto _ : state) found = indexAsTheReader(file);
  if (found == 0) state.SkipWithError("nothing was indexed");
  state.counters["peak_MB"] = memory.peakMegabytes();
}
BENCHMARK(BM_RfcIndexJob_Project)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RfcIndexJob_Anchor(benchmark::State& state) {
  const std::string& file = bulkText();
  for (auto _ : state) {
    if (grepCount(kSectionGrep, {file}) <= 0 || grepCount(kPageGrep, {file}) <= 0) {
      state.SkipWithError("grep could not run, or found nothing");
      break;
    }
  }
  state.counters["peak_MB"] = grepPeakMegabytes;
}
BENCHMARK(BM_RfcIndexJob_Anchor)->Unit(benchmark::kMillisecond)->UseRealTime();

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
