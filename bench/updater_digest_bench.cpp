// CFileMD5 over a 256 MiB file (read in blocks, never held whole), beside `md5sum` of the
// same file as a user would time it. The file is made once in the temporary folder.

#include "platform/TemporaryFile.h"
#include "updater/CFileMD5.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>

extern char** environ;

namespace {

constexpr std::size_t kFileBytes = 256u * 1024 * 1024;

const std::filesystem::path& largeFile() {
  // The static is initialised on the first call only, so both benchmarks share one file. The
  // stream closes when the lambda returns, before any caller gets the path.
  static const std::filesystem::path path = [] {
    const auto file = platform::temporaryFolder() / "qv_digest_bench.bin";
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    std::string block(1 << 20, '\0');
    // The values stay within 0 to 250: i = 1 gives 131, i = 2 gives 262 % 251 = 11. The same 1 MiB
    // block is then written 256 times.
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 131 % 251);
    for (std::size_t written = 0; written < kFileBytes; written += block.size()) out << block;
    // The handler is registered before path is fully constructed, so at exit it runs after path is
    // destroyed. It therefore builds the name again, which must match the one above.
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove(platform::temporaryFolder() / "qv_digest_bench.bin", ignored);
    });
    return file;
  }();
  return path;
}

void BM_FileMd5(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(CFileMD5().GetMD5String(largeFile()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileBytes));
}
BENCHMARK(BM_FileMd5)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Md5sum(benchmark::State& state) {
  // A named string is needed because argv points into its characters throughout the loop.
  const std::string path = largeFile().string();
  for (auto _ : state) {
    char* argv[] = {const_cast<char*>("md5sum"), const_cast<char*>(path.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 1 is the child's standard output, so the printed digests stay out of the
    // benchmark's report.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawnp(&pid, "md5sum", &actions, nullptr, argv, environ) == 0) {
      int status = 0;
      // Waiting makes the iteration last until md5sum has ended, and reaps the child.
      waitpid(pid, &status, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileBytes));
}
// The hashing happens in another process, whose work this process's CPU time would miss, so
// wall-clock time is used.
BENCHMARK(BM_Md5sum)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
