/*
 * Runs the built updater as a child process in a controlled environment, and points this test
 * process at the same scratch folders. SetUp() makes the folders, redirects the in-process
 * registry, instance and module folders to them, then builds a ProgramCopy whose environment names
 * the same places; TearDown() takes the redirections back. The run functions of ProgramCopy go
 * through start(), apart from the terminal variant, which forks by itself to put a pseudo-terminal
 * on standard error. Either way the exit code stays -1 unless the child exited normally.
 */
#include "tests/updater/UpdaterTesting.h"

#include "platform/InstanceChannel.h"
#include "platform/Registry.h"
#include "updater/CUpdateConfig.h"
#include "updater/ModuleFolder.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace updatertest {

namespace {
// QCoreApplication takes argc by reference and needs it and argv for as long as the application
// lives, so these are globals and not locals of the constructor.
int g_argc = 1;
char g_name[] = "updater_tests";
char* g_argv[] = {g_name, nullptr};
}  // namespace

ProgramCopy::ProgramCopy(const fs::path& folder, std::map<std::string, std::string> environment)
    : m_folder(folder), m_environment(std::move(environment)) {
  fs::create_directories(m_folder);
  for (const char* file : {"updater", "UpdateConfig.xml"}) {
    fs::copy_file(qvtest::programFolder() / file, m_folder / file, fs::copy_options::overwrite_existing);
  }
}

RunResult ProgramCopy::run(const std::vector<std::string>& words,
                           const std::map<std::string, std::string>& extra) const {
  return start(words, extra, false);
}

RunResult ProgramCopy::runPumping(const std::vector<std::string>& words) const { return start(words, {}, true); }

RunResult ProgramCopy::runWithoutDisplay(const std::vector<std::string>& words,
                                         const std::map<std::string, std::string>& extra) const {
  return start(words, extra, false, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
}

RunResult ProgramCopy::start(const std::vector<std::string>& words, const std::map<std::string, std::string>& extra,
                             bool pump, const std::vector<std::string>& removed) const {
  QProcess process;
  // Later steps win: the inherited environment, then the copy's own, then `extra`, and the
  // removals last. So runWithoutDisplay() drops QT_QPA_PLATFORM even where the fixture set it to
  // "offscreen".
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const auto& [name, value] : m_environment)
    environment.insert(QString::fromStdString(name), QString::fromStdString(value));
  for (const auto& [name, value] : extra)
    environment.insert(QString::fromStdString(name), QString::fromStdString(value));
  for (const std::string& name : removed) environment.remove(QString::fromStdString(name));
  process.setProcessEnvironment(environment);
  QStringList arguments;
  for (const auto& word : words) arguments << QString::fromStdString(word);
  process.start(QString::fromStdString((m_folder / "updater").string()), arguments);
  RunResult result;
  if (!process.waitForStarted(10000)) return result;
  bool finished = false;
  if (pump) {
    finished = EventLoopApplication::pumpUntil([&] { return process.waitForFinished(5); });
  } else {
    finished = process.waitForFinished(120000);
  }
  if (!finished) {
    // A run that passes the limit returns the default result, without the text written so far. The
    // second wait collects the killed child before `process` is destroyed.
    process.kill();
    process.waitForFinished();
    return result;
  }
  result.output = process.readAllStandardOutput().toStdString();
  result.errors = process.readAllStandardError().toStdString();
  // After a crash the output is still returned, but the exit code keeps its -1.
  if (process.exitStatus() == QProcess::NormalExit) result.exitCode = process.exitCode();
  return result;
}

RunResult ProgramCopy::runOnTerminal(const std::vector<std::string>& words) const {
  RunResult result;
  int terminal = -1;
  int child = -1;
  if (::openpty(&terminal, &child, nullptr, nullptr, nullptr) != 0) return result;
  // Everything the child needs is made before the fork: after it, only async-signal-safe calls.
  std::map<std::string, std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    // Splits at the first equals sign, so "A=b=c" gives the name A and the value "b=c". An entry
    // without one is dropped.
    const std::size_t equals = text.find('=');
    if (equals != std::string::npos) environment[text.substr(0, equals)] = text.substr(equals + 1);
  }
  for (const auto& [name, value] : m_environment) environment[name] = value;
  std::vector<std::string> texts;
  for (const auto& [name, value] : environment) texts.push_back(name + "=" + value);
  // The pointers refer into `texts`, so it must be complete first: another push_back could move
  // the strings and leave these dangling. The same holds for `argumentTexts` below. Both arrays
  // end in a null pointer, as execve requires.
  std::vector<char*> environmentPointers;
  for (auto& text : texts) environmentPointers.push_back(text.data());
  environmentPointers.push_back(nullptr);
  const std::string program = (m_folder / "updater").string();
  std::vector<std::string> argumentTexts{program};
  argumentTexts.insert(argumentTexts.end(), words.begin(), words.end());
  std::vector<char*> arguments;
  for (auto& text : argumentTexts) arguments.push_back(text.data());
  arguments.push_back(nullptr);

  const pid_t pid = ::fork();
  // Input and output go to /dev/null, so standard error is the one stream on the terminal. A
  // failed execve ends in 127, which the caller sees as the exit code, where start() would give
  // -1.
  if (pid == 0) {
    const int nowhere = ::open("/dev/null", O_RDWR);
    ::dup2(nowhere, STDIN_FILENO);
    ::dup2(nowhere, STDOUT_FILENO);
    ::dup2(child, STDERR_FILENO);
    ::execve(program.c_str(), arguments.data(), environmentPointers.data());
    ::_exit(127);
  }
  ::close(child);
  if (pid < 0) {
    ::close(terminal);
    return result;
  }
  // Reads until the child's side is closed (EIO once the program and its children ended).
  const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  char buffer[4096];
  while (std::chrono::steady_clock::now() < limit) {
    // Waiting in steps of 100 ms brings the loop back to its time check while the child is silent;
    // a plain read could block past the limit.
    pollfd ready{terminal, POLLIN, 0};
    if (::poll(&ready, 1, 100) <= 0) continue;
    // The read can fail with EIO only when no process holds the other side open, hence the parent
    // closed its own `child` above.
    const ssize_t got = ::read(terminal, buffer, sizeof buffer);
    if (got <= 0) break;
    result.errors.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(terminal);
  int status = 0;
  // Zero means that the child has not ended yet, so it is killed to keep the blocking wait below
  // from hanging.
  if (::waitpid(pid, &status, WNOHANG) == 0) ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  return result;
}

EventLoopApplication::EventLoopApplication() : m_application(new QCoreApplication(g_argc, g_argv)) {}
EventLoopApplication::~EventLoopApplication() { delete m_application; }

void EventLoopApplication::pumpOnce() {
  // processEvents returns at once when nothing is pending; the sleep keeps pumpUntil() from
  // spinning at full load.
  QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  QThread::msleep(1);
}

long long EventLoopApplication::nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool EventLoopApplication::elapsed(long long startMs, int limit) { return nowMs() - startMs > limit; }

void UpdaterFixture::SetUp() {
  m_root = qvtest::freshFolder();
  m_configHome = m_root / "config";
  fs::create_directories(m_configHome);
  // The child finds its hives under its XDG_CONFIG_HOME; this process is pointed there too.
  platform::setRegistryFolder(m_configHome / "Brenwick Software" / "Registry");
  // A socket path must fit in 108 bytes: a short private folder, as the runtime folder is.
  char runtime[] = "/tmp/qv-updater-XXXXXX";
  ASSERT_NE(::mkdtemp(runtime), nullptr);
  m_runtime = runtime;
  platform::setInstanceFolder(m_runtime);
  m_module = m_root / "updater-folder";
  fs::create_directories(m_module);
  updater::setModuleFolder(m_module);
  // The same paths as set above for this process, so parent and child meet at one registry and one
  // instance folder. The offscreen platform lets the child make windows without a display.
  m_copy = ProgramCopy(m_root / "bin", {{"XDG_CONFIG_HOME", m_configHome.string()},
                                        {"XDG_RUNTIME_DIR", m_runtime.string()},
                                        {"QT_QPA_PLATFORM", "offscreen"}});
}

void UpdaterFixture::TearDown() {
  CUpdateConfig::Destroy();
  updater::setModuleFolder({});
  platform::setInstanceFolder({});
  platform::setRegistryFolder({});
  // With an error code a failed removal does not throw out of the teardown.
  std::error_code ec;
  fs::remove_all(m_runtime, ec);
}

}  // namespace updatertest
