// Start to main window painted and idle: the program's start-up (startup_probe, beside
// the program so it finds what the program finds) beside a bare main window
// (bare_main_window) and beside a window with the same menus, tool bars, panes and status
// bar built directly with Qt (furnished_main_window). Each is timed from just before its
// process is started to the moment it reports: its window's first paint followed by the
// first idle moment (see FirstPaintProbe.h); how long it then takes to end is not
// counted. Each iteration is a fresh process; peak_MB is that process's largest resident
// size. With an X server (DISPLAY set, for example under xvfb-run) the windows are real X
// windows and the two also start with a large text open, timed to its first paint: the
// program in its reader, the anchor in a plain text view. Without one, the windows are
// offscreen and the text rows are reported as failed. The *Offscreen* rows are offscreen
// in any case.

#include "bench/database_bench_folder.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

const char kLargeText[] = QV_TEST_DATA_DIR "/rfc/rfc5661.txt";

long long monotonicNanoseconds() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

struct Run {
  std::string failure;  // empty when the run reported its moment and ended with 0
  double seconds = 0;   // from the spawn to the reported moment
  long peakKilobytes = 0;
};

std::vector<std::string> environmentFor(const std::filesystem::path& home, const std::string& platform) {
  std::vector<std::string> variables = {"HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / ".config").string(),
                                        "QT_QPA_PLATFORM=" + platform};
  for (char** variable = environ; *variable; ++variable) {
    const std::string text = *variable;
    if (text.rfind("HOME=", 0) != 0 && text.rfind("XDG_CONFIG_HOME=", 0) != 0 && text.rfind("QT_QPA_PLATFORM=", 0) != 0)
      variables.push_back(text);
  }
  return variables;
}

// Runs the program to its end with a scratch home; its standard error goes where ours
// goes, its standard output (the reported moment) is read here.
Run runProgram(const std::string& program, const std::filesystem::path& home, const char* file,
               const std::string& platform) {
  Run run;
  std::vector<std::string> variables = environmentFor(home, platform);
  std::vector<char*> environment;
  for (std::string& variable : variables) environment.push_back(variable.data());
  environment.push_back(nullptr);
  std::string name = program;
  std::string path = file ? file : "";
  char* arguments[] = {name.data(), file ? path.data() : nullptr, nullptr};
  int output[2];
  if (::pipe(output) != 0) return {"no pipe: " + std::string(std::strerror(errno))};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, output[1], 1);
  posix_spawn_file_actions_addclose(&actions, output[0]);
  posix_spawn_file_actions_addclose(&actions, output[1]);
  pid_t child = 0;
  const long long started = monotonicNanoseconds();
  const int spawned = ::posix_spawn(&child, program.c_str(), &actions, nullptr, arguments, environment.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(output[1]);
  std::string reported;
  char buffer[256];
  for (ssize_t got; spawned == 0 && (got = ::read(output[0], buffer, sizeof buffer)) != 0;) {
    if (got > 0) reported.append(buffer, static_cast<std::size_t>(got));
    if (got < 0 && errno != EINTR) break;
  }
  ::close(output[0]);
  if (spawned != 0) return {program + " could not start: " + std::strerror(spawned)};
  int status = 0;
  struct rusage usage {};
  ::wait4(child, &status, 0, &usage);
  run.peakKilobytes = usage.ru_maxrss;
  const std::string mark = "painted-idle ";
  const std::size_t at = reported.find(mark);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    run.failure = program + (WIFSIGNALED(status) ? " was ended by signal " + std::to_string(WTERMSIG(status))
                                                 : " ended with status " + std::to_string(WEXITSTATUS(status)));
  } else if (at == std::string::npos) {
    run.failure = program + " ended without painting its window";
  } else {
    run.seconds = static_cast<double>(std::atoll(reported.c_str() + at + mark.size()) - started) / 1e9;
  }
  return run;
}

enum class Windows { OnTheDisplay, Offscreen };

// On the display: real X windows when there is an X server, else offscreen ones.
void timeStartUp(benchmark::State& state, const std::string& program, const char* file = nullptr,
                 Windows windows = Windows::OnTheDisplay) {
  const bool haveDisplay = std::getenv("DISPLAY") != nullptr;
  if (file && !haveDisplay) {
    state.SkipWithError("needs an X server: run under xvfb-run");
    return;
  }
  const std::string platform = haveDisplay && windows == Windows::OnTheDisplay ? "xcb" : "offscreen";
  BenchFolder home("qv-startup-home");
  // The first run makes the user's settings, and brings the files into the cache.
  if (const Run first = runProgram(program, home.path(), file, platform); !first.failure.empty()) {
    state.SkipWithError(first.failure.c_str());
    return;
  }
  long peak = 0;
  for (auto _ : state) {
    const Run run = runProgram(program, home.path(), file, platform);
    if (!run.failure.empty()) {
      state.SkipWithError(run.failure.c_str());
      break;  // the loop does not end by itself after an error
    }
    state.SetIterationTime(run.seconds);
    peak = std::max(peak, run.peakKilobytes);
  }
  state.counters["peak_MB"] = static_cast<double>(peak) / 1024.0;
}

void oneFreshProcess(benchmark::internal::Benchmark* benchmark) {
  benchmark->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
}

void BM_StartUp_Project(benchmark::State& state) { timeStartUp(state, QV_STARTUP_PROBE); }
BENCHMARK(BM_StartUp_Project)->Apply(oneFreshProcess);

void BM_StartUp_Anchor(benchmark::State& state) { timeStartUp(state, QV_BARE_MAIN_WINDOW); }
BENCHMARK(BM_StartUp_Anchor)->Apply(oneFreshProcess);

void BM_StartUpFurnished_Anchor(benchmark::State& state) { timeStartUp(state, QV_FURNISHED_MAIN_WINDOW); }
BENCHMARK(BM_StartUpFurnished_Anchor)->Apply(oneFreshProcess);

// The same offscreen, without the X server's part: the toolkit and the program alone.
void BM_StartUpOffscreen_Project(benchmark::State& state) {
  timeStartUp(state, QV_STARTUP_PROBE, nullptr, Windows::Offscreen);
}
BENCHMARK(BM_StartUpOffscreen_Project)->Apply(oneFreshProcess);

void BM_StartUpOffscreen_Anchor(benchmark::State& state) {
  timeStartUp(state, QV_BARE_MAIN_WINDOW, nullptr, Windows::Offscreen);
}
BENCHMARK(BM_StartUpOffscreen_Anchor)->Apply(oneFreshProcess);

void BM_StartUpOffscreenFurnished_Anchor(benchmark::State& state) {
  timeStartUp(state, QV_FURNISHED_MAIN_WINDOW, nullptr, Windows::Offscreen);
}
BENCHMARK(BM_StartUpOffscreenFurnished_Anchor)->Apply(oneFreshProcess);

void BM_StartUpWithText_Project(benchmark::State& state) { timeStartUp(state, QV_STARTUP_PROBE, kLargeText); }
BENCHMARK(BM_StartUpWithText_Project)->Apply(oneFreshProcess);

void BM_StartUpWithText_Anchor(benchmark::State& state) { timeStartUp(state, QV_BARE_MAIN_WINDOW, kLargeText); }
BENCHMARK(BM_StartUpWithText_Anchor)->Apply(oneFreshProcess);

}  // namespace
