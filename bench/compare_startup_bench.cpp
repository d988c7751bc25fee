// Start to main window shown and idle, offscreen: the program's start-up (startup_probe,
// beside the program so it finds what the program finds) beside a bare maximised main
// window (bare_main_window). Each iteration is a fresh process; peak_MB is the largest
// resident size a run reached. With an X server (DISPLAY set, for example under xvfb-run)
// the two also start with a large text open: the program in its reader, the anchor in a
// read-only plain text view.

#include "bench/database_bench_folder.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

const char kLargeText[] = QV_TEST_DATA_DIR "/rfc/rfc5661.txt";

// Runs the program to its end with a scratch home; true when it ended with 0. Adds its
// peak resident size to peakKilobytes when larger.
bool runProgram(const std::string& program, const std::filesystem::path& home, const char* file,
                const std::string& platform, long& peakKilobytes) {
  std::vector<std::string> variables = {"HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / ".config").string(),
                                        "QT_QPA_PLATFORM=" + platform};
  for (char** variable = environ; *variable; ++variable) {
    const std::string text = *variable;
    if (text.rfind("HOME=", 0) != 0 && text.rfind("XDG_CONFIG_HOME=", 0) != 0 && text.rfind("QT_QPA_PLATFORM=", 0) != 0)
      variables.push_back(text);
  }
  std::vector<char*> environment;
  for (std::string& variable : variables) environment.push_back(variable.data());
  environment.push_back(nullptr);
  std::string name = program;
  std::string path = file ? file : "";
  char* arguments[] = {name.data(), file ? path.data() : nullptr, nullptr};
  pid_t child = 0;
  if (::posix_spawn(&child, program.c_str(), nullptr, nullptr, arguments, environment.data()) != 0) return false;
  int status = 0;
  struct rusage usage {};
  ::wait4(child, &status, 0, &usage);
  peakKilobytes = std::max(peakKilobytes, usage.ru_maxrss);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void timeStartUp(benchmark::State& state, const std::string& program, const char* file = nullptr) {
  std::string platform = "offscreen";
  if (file) {
    if (!std::getenv("DISPLAY")) {
      state.SkipWithError("needs an X server: run under xvfb-run");
      return;
    }
    platform = "xcb";
  }
  BenchFolder home("qv-startup-home");
  long peak = 0;
  runProgram(program, home.path(), nullptr, platform, peak);  // the first run makes the user's settings
  peak = 0;
  for (auto _ : state)
    if (!runProgram(program, home.path(), file, platform, peak))
      state.SkipWithError(("the run failed: " + program).c_str());
  state.counters["peak_MB"] = static_cast<double>(peak) / 1024.0;
}

void BM_StartUp_Project(benchmark::State& state) { timeStartUp(state, QV_STARTUP_PROBE); }
BENCHMARK(BM_StartUp_Project)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StartUp_Anchor(benchmark::State& state) { timeStartUp(state, QV_BARE_MAIN_WINDOW); }
BENCHMARK(BM_StartUp_Anchor)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StartUpWithText_Project(benchmark::State& state) { timeStartUp(state, QV_STARTUP_PROBE, kLargeText); }
BENCHMARK(BM_StartUpWithText_Project)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StartUpWithText_Anchor(benchmark::State& state) { timeStartUp(state, QV_BARE_MAIN_WINDOW, kLargeText); }
BENCHMARK(BM_StartUpWithText_Anchor)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
