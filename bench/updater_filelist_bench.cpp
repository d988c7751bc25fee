// The file-list generator over a 1 GiB tree (64 folders of 16 files of 1 MiB, with the
// recursion, patterns and exclude rules of a real configuration), beside `md5sum` over
// the same files, as a publisher would run it by hand. The tree is made once in the
// temporary folder and removed at exit.

#include "platform/TemporaryFile.h"
#include "updater/CFileListGenerator.h"
#include "updater/CUpdateConfig.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

// Times two ways of going through the same generated files and reports both as bytes per second,
// so the results compare directly. Whichever benchmark runs first builds the files through
// treeFiles(), outside its timed loop, and the other reuses them. One side runs the generator in
// this process; the other spawns a single child process for all the files and waits for it.
extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int kFolders = 64;
constexpr int kFilesPerFolder = 16;
constexpr std::size_t kFileBytes = 1u << 20;
constexpr std::int64_t kTreeBytes = std::int64_t{kFolders} * kFilesPerFolder * kFileBytes;

fs::path benchFolder() { return platform::temporaryFolder() / "qv_filelist_bench"; }

// The tree's files, made on first use.
const std::vector<std::string>& treeFiles() {
  static const std::vector<std::string> files = [] {
    std::vector<std::string> made;
    const fs::path tree = benchFolder() / "tree";
    std::string block(kFileBytes, '\0');
    for (int folder = 0; folder < kFolders; ++folder) {
      fs::create_directories(tree / ("d" + std::to_string(folder)));
      for (int file = 0; file < kFilesPerFolder; ++file) {
        // Every byte is rewritten, so one block serves all files. Folder 1, file 2 starts at 19,
        // then 150, then 281 % 251 = 30.
        for (std::size_t i = 0; i < block.size(); ++i)
          block[i] = static_cast<char>((i * 131 + folder * 17 + file) % 251);
        const fs::path path = tree / ("d" + std::to_string(folder)) / ("f" + std::to_string(file) + ".dll");
        std::ofstream(path, std::ios::binary | std::ios::trunc) << block;
        made.push_back(path.string());
      }
    }
    std::ofstream(benchFolder() / "UpdateConfig.xml")
        << "<updateconfig><filelist scanpath='tree' recurse='true' include='*.dll;*.exe' exclude='setup.exe'/>"
           "<exclude><directory position='any'>.git</directory></exclude></updateconfig>";
    // The error_code overload keeps a failed removal from throwing inside the exit handler.
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(benchFolder(), ignored);
    });
    return made;
  }();
  return files;
}

void BM_GenerateFileList(benchmark::State& state) {
  // Must come before the configuration is read, since the first call also writes UpdateConfig.xml.
  treeFiles();
  const CUpdateConfig config(benchFolder() / "UpdateConfig.xml");
  for (auto _ : state) {
    CFileListGenerator generator(config, benchFolder());
    if (!generator.Generate()) state.SkipWithError(generator.Error().c_str());
  }
  state.SetBytesProcessed(state.iterations() * kTreeBytes);
}
BENCHMARK(BM_GenerateFileList)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Md5sumOverTheTree(benchmark::State& state) {
  std::vector<char*> argv{const_cast<char*>("md5sum")};
  // The pointers borrow from the static list, which outlives the loop.
  for (const std::string& file : treeFiles()) argv.push_back(const_cast<char*>(file.c_str()));
  argv.push_back(nullptr);
  for (auto _ : state) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output is discarded, so the digests do not mix with the benchmark's
    // report.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawnp(&pid, "md5sum", &actions, nullptr, argv.data(), environ) == 0) {
      int status = 0;
      // Keeps the child's whole run inside the timed iteration and reaps it.
      waitpid(pid, &status, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
  }
  state.SetBytesProcessed(state.iterations() * kTreeBytes);
}
// Real time is needed here: the hashing happens in the child, whose CPU time is not this thread's.
BENCHMARK(BM_Md5sumOverTheTree)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
