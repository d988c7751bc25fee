/*
 * Helpers that put files in place, point the configuration folder elsewhere and run code in
 * separate processes. Both process helpers fork, wait for the child and pass its raw wait status
 * through one function, so a normal exit and a death by signal come back as a single number.
 */
#include "tests/xmlstore/XmlTestSupport.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace xmltest {

namespace fs = std::filesystem;

void writeFile(const fs::path& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  // Flushing here brings buffered write errors to light, and it also fails if the file could not
  // be opened.
  if (!out.flush()) ADD_FAILURE() << "cannot write " << path;
}

fs::path useConfigHome(const fs::path& home) {
  ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  return home / "Brenwick Quirevault" / "config.xml";
}

fs::path useConfigHome(const fs::path& home, const std::string& content) {
  fs::path file = useConfigHome(home);
  fs::create_directories(file.parent_path());
  writeFile(file, content);
  return file;
}

namespace {

// A signal gives 128 plus its number, as shells report it, so an abort (6) becomes 134.
int statusOf(int raw) {
  if (WIFEXITED(raw)) return WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
  return -1;
}

}  // namespace

// The child leaves through _exit so that it does not run the exit handlers and stream flushes
// inherited from the test program. An escaped exception becomes 98, and a failed fork or wait
// gives -1.
int runInChild(const std::function<int()>& body) {
  pid_t child = ::fork();
  if (child == 0) {
    int code = 99;
    try {
      code = body();
    } catch (...) {
      code = 98;
    }
    ::_exit(code);
  }
  int raw = 0;
  if (child < 0 || ::waitpid(child, &raw, 0) != child) return -1;
  return statusOf(raw);
}

ProbeRun runProbe(const fs::path& home, const std::vector<std::string>& arguments) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return {};
  pid_t child = ::fork();
  if (child == 0) {
    ::dup2(pipeEnds[1], STDOUT_FILENO);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    std::vector<char*> argv;
    std::string program = QV_XMLSTORE_PROBE;
    argv.push_back(program.data());
    // The pointers in argv refer to these strings, so all copies are made before the first pointer
    // is taken.
    std::vector<std::string> copies(arguments);
    for (std::string& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(pipeEnds[1]);
  // The parent has closed its own write end above. If it were still open, the loop below would
  // wait forever for the end of the output.
  ProbeRun run;
  char buffer[4096];
  // The output is read to its end before waiting. A child that fills the pipe would otherwise
  // block and never exit.
  for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    run.output.append(buffer, static_cast<size_t>(got));
  }
  ::close(pipeEnds[0]);
  int raw = 0;
  if (child > 0 && ::waitpid(child, &raw, 0) == child) run.status = statusOf(raw);
  return run;
}

// Returns 0 if the path cannot be examined, so two failed calls compare as equal.
unsigned long inodeOf(const fs::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? static_cast<unsigned long>(info.st_ino) : 0;
}

}  // namespace xmltest
