/*
 * Drives CRFCDownload through local lookup, downloads from loopback servers, failure, status
 * texts, cancellation and size limits. A test builds an RfcLocations, hands Fetch a slot that
 * records into a mutex-guarded collector, and waits on that collector when a worker thread is to
 * deliver the outcome. A path means success and an empty string means failure. Tests that check
 * for leftovers first wait for the worker count to fall to zero, since an outcome can be seen
 * before its worker has ended. That count belongs to the class, not to one fetcher, so a worker
 * left over from one test would show up in the next.
 */
#include "rfc/CRFCDownload.h"
#include "tests/support/LoopbackServers.h"
#include "tests/support/NoRoomForThreads.h"
#include "tests/support/TestEnvironment.h"

#include <condition_variable>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using rfc::CRFCDownload;
using rfc::RfcLocations;

namespace {

// Collects what the fetcher signals, from whichever thread.
class Outcomes {
 public:
  // The slot keeps a bare pointer to this collector, so the collector must outlive whatever may
  // still signal. The tests declare it before the fetcher, which makes it the later of the two to
  // be destroyed.
  CRFCDownload::Slot slot() {
    return [this](const std::string& path) {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_paths.push_back(path);
      m_changed.notify_all();
    };
  }
  // Waits for the first outcome (the fetcher's own time-outs bound the wait).
  std::string waitForFirst() {
    std::unique_lock<std::mutex> lock(m_mutex);
    // The condition is checked before sleeping, so an outcome signalled inside Fetch, before
    // anyone waits, is found at once.
    m_changed.wait_for(lock, 120s, [this] { return !m_paths.empty(); });
    return m_paths.empty() ? "<none>" : m_paths.front();
  }
  // Gives a copy made under the lock, so a test can compare it while a worker may still be adding
  // to the original.
  std::vector<std::string> all() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_paths;
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  // One entry for each signal in order of arrival, so its size also shows whether an outcome was
  // signalled twice. Guarded by m_mutex.
  std::vector<std::string> m_paths;
};

fs::path rfcFolder() { return qvtest::dataFolder() / "rfc"; }

// Mirrors that stay silent are given up after a short idle time-out, so the cases that wait
// for one end quickly.
RfcLocations locations(std::vector<std::string> local, std::vector<std::string> remote,
                       std::optional<fs::path> applicationData = std::nullopt) {
  // Whatever is not set here keeps the defaults of RfcLocations, among them the size limit that
  // DownloadsAreCappedInSize checks.
  RfcLocations result;
  result.localFolders = std::move(local);
  result.remoteAddresses = std::move(remote);
  result.applicationDataFolder = std::move(applicationData);
  result.download.idleTimeout = 300ms;
  return result;
}

// A download from the real server must succeed however busy the machine is: a short idle
// time-out would fail it whenever the server is not scheduled for a moment.
RfcLocations patient(RfcLocations where) {
  where.download.idleTimeout = 30s;
  return where;
}

// The fetcher puts the file name straight after the configured text, so the slash decides where
// the file lies: "x/" gives "x/rfc791.txt", but "x" gives "xrfc791.txt".
std::string slashed(const fs::path& folder) { return folder.string() + "/"; }

// Polls for at most about 10 seconds (2000 rounds of 5 ms) and then returns even if workers
// remain, so a test that depends on their end must still check for it.
void waitUntilWorkersEnded() {
  for (int i = 0; i < 2000 && CRFCDownload::RunningWorkers() != 0; ++i) std::this_thread::sleep_for(5ms);
}

// Lists bare names at any depth, subfolders included, so an empty result means nothing at all was
// left. Sorted because directory iteration has no fixed order.
std::vector<std::string> filesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

TEST(RfcDownload, LocalFileIsSignalledAtOnceWithoutNetwork) {
  const fs::path folder = qvtest::freshFolder();
  fs::create_directories(folder / "first");
  fs::create_directories(folder / "second");
  std::ofstream(folder / "second" / "rfc791.txt");  // empty, left by an interrupted run: still the document
  Outcomes outcomes;
  CRFCDownload fetcher(791,
                       locations({slashed(folder / "first"), slashed(folder / "second")}, {"http://127.0.0.1:1/"}));
  // A local hit is signalled before Fetch returns, which is why the outcomes are read next without
  // a wait.
  EXPECT_TRUE(fetcher.Fetch(outcomes.slot()));
  EXPECT_EQ(outcomes.all(), std::vector<std::string>{(folder / "second" / "rfc791.txt").string()});
  EXPECT_EQ(CRFCDownload::RunningWorkers(), 0);
}

TEST(RfcDownload, DownloadsIntoTheLastUsableFolderCreatingMissingOnes) {
  rfctest::PythonHttpServer server(rfcFolder());
  const fs::path folder = qvtest::freshFolder();
  fs::create_directories(folder / "existing");
  const std::vector<std::string> local = {
      slashed(folder / "existing"),
      slashed(folder / "new" / "deeper"),           // created with its parent
      slashed(folder / "file-in-the-way" / "sub"),  // cannot be created: skipped
      (folder / "bare").string(),                   // no trailing '/': candidate sits beside it
  };
  // A plain file where a parent folder is needed makes creating "sub" below it fail.
  std::ofstream(folder / "file-in-the-way");
  Outcomes outcomes;
  {
    CRFCDownload fetcher(791, patient(locations(local, {server.address()})));
    EXPECT_TRUE(fetcher.Fetch(outcomes.slot()));
    const std::string path = outcomes.waitForFirst();
    EXPECT_EQ(path, (folder / "barerfc791.txt").string());
  }
  waitUntilWorkersEnded();
  EXPECT_TRUE(fs::is_directory(folder / "new" / "deeper"));
  // The folder named by the entry is created even though the document goes beside it.
  EXPECT_TRUE(fs::is_directory(folder / "bare"));
  EXPECT_EQ(rfctest::readFile(folder / "barerfc791.txt"), rfctest::readFile(rfcFolder() / "rfc791.txt"));
  EXPECT_EQ(outcomes.all().size(), 1u);
  EXPECT_FALSE(fs::exists(folder / "barerfc791.txt.part"));
}

// Going from the back of the list, the attempts are d (404), c (silent until the 300 ms idle
// time-out), b (cut short), the bad port, ftp, and a (404).
TEST(RfcDownload, MirrorsAreTriedLastToFirstAndFailureIsSignalledOnceWithNothingLeft) {
  rfctest::ScriptedServer notFound("HTTP/1.0 404 Not Found\r\n\r\n");
  rfctest::ScriptedServer silent("", true);
  // Announces 50000 bytes and sends 3. The attempt has to count as failed, or a three-byte file
  // would pass for the document.
  rfctest::ScriptedServer cutShort("HTTP/1.0 200 OK\r\nContent-Length: 50000\r\n\r\nabc");
  const fs::path folder = qvtest::freshFolder();
  const std::vector<std::string> remote = {
      notFound.address() + "a/",
      "ftp://127.0.0.1/rfc/",     // no client for it: a failed attempt
      "http://127.0.0.1:99999/",  // port out of range
      cutShort.address() + "b/", silent.address() + "c/", notFound.address() + "d/",
  };
  Outcomes outcomes;
  {
    CRFCDownload fetcher(20, locations({slashed(folder)}, remote));
    EXPECT_TRUE(fetcher.Fetch(outcomes.slot()));
    EXPECT_EQ(outcomes.waitForFirst(), "");
  }
  waitUntilWorkersEnded();
  EXPECT_EQ(outcomes.all().size(), 1u);
  std::vector<std::string> targets;
  // Keeps method and target only: "GET /d/rfc20.txt HTTP/..." becomes "GET /d/rfc20.txt".
  for (const auto& request : notFound.requests()) targets.push_back(request.substr(0, request.find(" HTTP/")));
  // This server stands at both ends of the list, so seeing d before a proves the direction and
  // that the failures in between did not stop the search.
  EXPECT_EQ(targets, (std::vector<std::string>{"GET /d/rfc20.txt", "GET /a/rfc20.txt"}));
  EXPECT_EQ(silent.requests().size(), 1u);
  EXPECT_EQ(cutShort.requests().size(), 1u);
  EXPECT_TRUE(filesIn(folder).empty());
}

TEST(RfcDownload, AWriterLeftOnAnOldPartialFileCannotReachTheNewDownload) {
  // A cancelled attempt of an earlier request for the same RFC may still hold
  // "<target>.part" open and flush its buffer into it after the new request started.
  rfctest::PythonHttpServer server(rfcFolder());
  const fs::path folder = qvtest::freshFolder();
  std::ofstream stale(folder / "rfc791.txt.part", std::ios::binary);
  // The flush puts the bytes into the file before the fetcher starts, so it really meets an old
  // partial file.
  stale << "stale" << std::flush;
  Outcomes outcomes;
  CRFCDownload fetcher(791, patient(locations({slashed(folder)}, {server.address()})));
  EXPECT_TRUE(fetcher.Fetch(outcomes.slot()));
  ASSERT_EQ(outcomes.waitForFirst(), (folder / "rfc791.txt").string());
  // Written through the still open stream after the download is done. Had the fetcher reused the
  // same file and renamed it, these bytes would now land in the finished document.
  stale << "GARBAGE" << std::flush;
  stale.close();
  // Compared inside EXPECT_TRUE, so a mismatch does not print two whole documents.
  EXPECT_TRUE(rfctest::readFile(folder / "rfc791.txt") == rfctest::readFile(rfcFolder() / "rfc791.txt"));
  EXPECT_EQ(filesIn(folder), std::vector<std::string>{"rfc791.txt"});
}

TEST(RfcDownload, UnparsableMirrorIsSkippedForTheNextOne) {
  rfctest::PythonHttpServer server(rfcFolder());
  const fs::path folder = qvtest::freshFolder();
  Outcomes outcomes;
  // The two malformed addresses stand last and so come up first: one has no host, the other a
  // blank in it. Only then is the real server reached.
  CRFCDownload fetcher(1, patient(locations({slashed(folder)}, {server.address(), "http://bad host/", "http://"})));
  EXPECT_TRUE(fetcher.Fetch(outcomes.slot()));
  EXPECT_EQ(outcomes.waitForFirst(), (folder / "rfc1.txt").string());
  EXPECT_EQ(filesIn(folder), std::vector<std::string>{"rfc1.txt"});
}

TEST(RfcDownload, FallbackFolderUnderApplicationDataIsCreatedAndUsed) {
  rfctest::PythonHttpServer server(rfcFolder());
  // "config" does not exist yet, so the whole chain of folders below it has to be created.
  const fs::path appData = qvtest::freshFolder() / "config";
  Outcomes outcomes;
  CRFCDownload fetcher(3986, patient(locations({}, {server.address()}, appData)));
  EXPECT_TRUE(fetcher.Fetch(outcomes.slot()));
  const fs::path expected = appData / "Brenwick Quirevault" / "RFC" / "rfc3986.txt";
  EXPECT_EQ(outcomes.waitForFirst(), expected.string());
  EXPECT_EQ(rfctest::readFile(expected), rfctest::readFile(rfcFolder() / "rfc3986.txt"));

  // The second request finds it locally.
  Outcomes again;
  // Without mirrors, this request can succeed only through the file the first one stored.
  CRFCDownload second(3986, locations({}, {}, appData));
  EXPECT_TRUE(second.Fetch(again.slot()));
  EXPECT_EQ(again.all(), std::vector<std::string>{expected.string()});
}

TEST(RfcDownload, NothingToTryFailsAtOnce) {
  const fs::path folder = qvtest::freshFolder();
  // Serves two cases: as the parent of a local folder, and as the application data folder itself.
  // Nothing can be created below a plain file.
  std::ofstream(folder / "file");
  struct Case {
    const char* name;
    RfcLocations where;
  };
  const Case cases[] = {
      {"no mirror configured", locations({slashed(folder)}, {})},
      {"no usable folder and no application data",
       locations({slashed(folder / "file" / "sub")}, {"http://127.0.0.1:1/"})},
      {"fallback folder cannot be created", locations({}, {"http://127.0.0.1:1/"}, folder / "file")},
  };
  for (const Case& c : cases) {
    Outcomes outcomes;
    CRFCDownload fetcher(791, c.where);
    // Fetch returns false when no download was started, yet the slot still gets its one empty
    // outcome before the return.
    EXPECT_FALSE(fetcher.Fetch(outcomes.slot())) << c.name;
    EXPECT_EQ(outcomes.all(), std::vector<std::string>{""}) << c.name;
    EXPECT_EQ(CRFCDownload::RunningWorkers(), 0) << c.name;
  }
}

// With no room left for the attempt's thread, the failure is signalled at once, as with
// nowhere to download from. In a child process.
TEST(RfcDownload, NoThreadForTheAttemptFailsAtOnce) {
  const fs::path folder = qvtest::freshFolder();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child reports through its exit status: 2 when the shortage could not be set up, 1 for a
    // wrong result, 0 for the expected one. _exit skips the exit handlers and stream flushing
    // inherited from the test process.
    if (!qvtest::leaveNoRoomForThreads()) _exit(2);
    Outcomes outcomes;
    CRFCDownload fetcher(791, locations({slashed(folder)}, {"http://127.0.0.1:1/"}));
    const bool started = fetcher.Fetch(outcomes.slot());
    _exit(!started && outcomes.all() == std::vector<std::string>{""} && CRFCDownload::RunningWorkers() == 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // The exit status means something only after a normal end, so a child killed by a signal is told
  // apart first.
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// After a failure the user is told where the lookup looked: the files looked for in the
// folders that could be used, and the mirrors tried, in the order they were tried.
TEST(RfcDownload, AFailureSaysWhereTheLookupLooked) {
  rfctest::ScriptedServer notFound("HTTP/1.0 404 Not Found\r\n\r\n");
  const fs::path folder = qvtest::freshFolder();
  fs::create_directories(folder / "a");
  std::ofstream(folder / "file");
  const std::string first = notFound.address() + "one/";
  const std::string second = notFound.address() + "two/";
  struct Case {
    const char* name;
    RfcLocations where;
    std::string expected;
  };
  // The files are named in the order of the configured folders, but the mirrors in the order
  // tried, so second comes before first.
  const Case cases[] = {
      {"two folders, two mirrors", locations({slashed(folder / "a"), slashed(folder / "b")}, {first, second}),
       "Looked for " + (folder / "a" / "rfc30.txt").string() + ", " + (folder / "b" / "rfc30.txt").string() +
           "; downloading it from " + second + ", " + first + " failed."},
      {"no mirror", locations({slashed(folder / "a")}, {}),
       "Looked for " + (folder / "a" / "rfc30.txt").string() + "; no mirror is configured."},
      {"the fall-back folder", locations({}, {}, folder / "config"),
       "Looked for " + (folder / "config" / "Brenwick Quirevault" / "RFC" / "rfc30.txt").string() +
           "; no mirror is configured."},
      {"no usable folder", locations({slashed(folder / "file" / "sub")}, {first}),
       "No local folder could be used; no download was started."},
  };
  for (const Case& c : cases) {
    Outcomes outcomes;
    CRFCDownload fetcher(30, c.where);
    // The result is left unchecked because it differs by case: only the first case starts a
    // download.
    fetcher.Fetch(outcomes.slot());
    EXPECT_EQ(outcomes.waitForFirst(), "") << c.name;
    EXPECT_EQ(fetcher.WhereLooked(), c.expected) << c.name;
  }
  waitUntilWorkersEnded();
}

TEST(RfcDownload, DestroyingTheFetcherCancelsItsDownloadAndSilencesIt) {
  rfctest::ScriptedServer silent("HTTP/1.0 200 OK\r\n\r\nstart", true);
  const fs::path folder = qvtest::freshFolder();
  Outcomes outcomes;
  {
    // The same silent server is listed twice: if cancelling counted as a failed attempt, the
    // second entry would be tried and the request count would reach 2.
    RfcLocations where = locations({slashed(folder)}, {silent.address(), silent.address()});
    where.download.idleTimeout = std::chrono::seconds(60);  // only the cancellation can end it soon
    CRFCDownload fetcher(2616, where);
    EXPECT_TRUE(fetcher.Fetch(outcomes.slot()));
    // Waits for the request to arrive, so that the fetcher is destroyed in the middle of a
    // download and not before it began.
    for (int i = 0; i < 2000 && silent.requests().empty(); ++i) std::this_thread::sleep_for(5ms);
    ASSERT_EQ(silent.requests().size(), 1u);
  }
  waitUntilWorkersEnded();
  EXPECT_EQ(CRFCDownload::RunningWorkers(), 0);
  EXPECT_TRUE(outcomes.all().empty());
  EXPECT_EQ(silent.requests().size(), 1u);  // the second mirror was never tried
  EXPECT_FALSE(fs::exists(folder / "rfc2616.txt"));
}

namespace {

// Status texts and outcomes in the order they came, from whichever thread.
class EventLog {
 public:
  // Has to be called before Fetch, or the first status text could be missed.
  void attach(CRFCDownload& fetcher) {
    fetcher.SetStatusSlot([this](const std::string& status) { add("status: " + status); });
  }
  CRFCDownload::Slot slot() {
    return [this](const std::string& path) { add("done: " + path); };
  }
  std::vector<std::string> waitForDone() {
    std::unique_lock<std::mutex> lock(m_mutex);
    // rfind with position 0 tests for a prefix. The wait ends when the newest event is an outcome;
    // after 120 seconds it returns whatever came, and the comparison then shows what was missing.
    m_changed.wait_for(lock, 120s, [this] { return !m_events.empty() && m_events.back().rfind("done:", 0) == 0; });
    return m_events;
  }

 private:
  void add(const std::string& event) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_events.push_back(event);
    m_changed.notify_all();
  }

  std::mutex m_mutex;
  std::condition_variable m_changed;
  // Statuses and outcomes share one list, so their order relative to each other can be checked.
  // Guarded by m_mutex.
  std::vector<std::string> m_events;
};

}  // namespace

TEST(RfcDownload, StatusNamesEachAttemptAndClearsBeforeTheOutcome) {
  rfctest::PythonHttpServer server(rfcFolder());
  rfctest::ScriptedServer notFound("HTTP/1.0 404 Not Found\r\n\r\n");
  const fs::path folder = qvtest::freshFolder();
  EventLog log;
  CRFCDownload fetcher(20, patient(locations({slashed(folder)}, {server.address(), notFound.address()})));
  log.attach(fetcher);
  EXPECT_TRUE(fetcher.Fetch(log.slot()));
  EXPECT_EQ(log.waitForDone(), (std::vector<std::string>{"status: Fetching rfc20.txt from 127.0.0.1...",
                                                         "status: Fetching rfc20.txt from 127.0.0.1...",
                                                         "status: ", "done: " + (folder / "rfc20.txt").string()}));

  // Found locally: no status at all.
  EventLog local;
  CRFCDownload again(20, locations({slashed(folder)}, {server.address()}));
  local.attach(again);
  EXPECT_TRUE(again.Fetch(local.slot()));
  EXPECT_EQ(local.waitForDone(), std::vector<std::string>{"done: " + (folder / "rfc20.txt").string()});
}

TEST(RfcDownload, TheRootFolderIsAUsableEntry) {
  // "/" names the root folder: the candidate is "/rfc<n>.txt" and the fall-back folder,
  // which holds the file, is not consulted.
  const fs::path appData = qvtest::freshFolder();
  fs::create_directories(appData / "Brenwick Quirevault" / "RFC");
  std::ofstream(appData / "Brenwick Quirevault" / "RFC" / "rfc9999.txt") << "fallback";
  Outcomes outcomes;
  CRFCDownload fetcher(9999, locations({"/"}, {}, appData));
  // With no mirror, the lookup fails unless it finds a file. Were "/" dropped as unusable, the
  // fall-back file would be found and Fetch would return true. The test relies on there being no
  // /rfc9999.txt.
  EXPECT_FALSE(fetcher.Fetch(outcomes.slot()));
  EXPECT_EQ(outcomes.all(), std::vector<std::string>{""});
}

TEST(RfcDownload, ACancelledDownloadLeavesNoPartialFileAndCannotDisturbTheNextOne) {
  rfctest::ScriptedServer silent("HTTP/1.0 200 OK\r\n\r\nstart", true);
  rfctest::PythonHttpServer server(rfcFolder());
  const fs::path folder = qvtest::freshFolder();
  Outcomes first;
  Outcomes second;
  {
    RfcLocations where = locations({slashed(folder)}, {silent.address()});
    where.download.idleTimeout = 60s;
    // Held by pointer so that it can be destroyed at a chosen moment, just before its replacement
    // starts on the same target file.
    auto hanging = std::make_unique<CRFCDownload>(2616, where);
    EXPECT_TRUE(hanging->Fetch(first.slot()));
    for (int i = 0; i < 2000 && silent.requests().empty(); ++i) std::this_thread::sleep_for(5ms);
    ASSERT_EQ(silent.requests().size(), 1u);
    // Replaced at once by a request for the same RFC, as a user would do.
    hanging.reset();
    CRFCDownload replacement(2616, patient(locations({slashed(folder)}, {server.address()})));
    EXPECT_TRUE(replacement.Fetch(second.slot()));
    EXPECT_EQ(second.waitForFirst(), (folder / "rfc2616.txt").string());
  }
  waitUntilWorkersEnded();
  // The cancelled request signals nothing, not even a failure, so a user who has moved on gets no
  // late outcome.
  EXPECT_TRUE(first.all().empty());
  EXPECT_EQ(filesIn(folder), std::vector<std::string>{"rfc2616.txt"});
  EXPECT_TRUE(rfctest::readFile(folder / "rfc2616.txt") == rfctest::readFile(rfcFolder() / "rfc2616.txt"));
}

TEST(RfcDownload, AtExitRunningDownloadsAreCancelledAndWaitedFor) {
  rfctest::ScriptedServer silent("HTTP/1.0 200 OK\r\n\r\nstart", true);
  const fs::path folder = qvtest::freshFolder();
  Outcomes outcomes;
  RfcLocations where = locations({slashed(folder)}, {silent.address()});
  where.download.idleTimeout = 60s;
  CRFCDownload fetcher(2616, where);  // still alive at "exit"
  EXPECT_TRUE(fetcher.Fetch(outcomes.slot()));
  for (int i = 0; i < 2000 && silent.requests().empty(); ++i) std::this_thread::sleep_for(5ms);
  ASSERT_EQ(silent.requests().size(), 1u);
  // An exact 1 relies on earlier tests having left no worker behind.
  EXPECT_EQ(CRFCDownload::RunningWorkers(), 1);
  // Two seconds is far below the 60-second idle time-out, so only the cancellation can end the
  // worker in time.
  EXPECT_TRUE(CRFCDownload::CancelAllAndWait(2000ms));
  EXPECT_EQ(CRFCDownload::RunningWorkers(), 0);
  EXPECT_TRUE(outcomes.all().empty());
  EXPECT_TRUE(filesIn(folder).empty());
  // Nothing left to wait for: answered at once.
  EXPECT_TRUE(CRFCDownload::CancelAllAndWait(0ms));
}

TEST(RfcDownload, DownloadsAreCappedInSize) {
  // The default limit is 67,108,864 bytes; the test lowers it to 4096 below so that a small body
  // can exceed it.
  EXPECT_EQ(RfcLocations().download.maximumSize, std::optional<std::uint64_t>(64ull * 1024 * 1024));
  // Larger than what the fetcher allows: announced or not, nothing is kept.
  rfctest::ScriptedServer announced("HTTP/1.0 200 OK\r\nContent-Length: 67108865\r\n\r\nabc", true);
  // Without a Content-Length the size shows only as bytes arrive: the limit of 4096 is passed
  // partway through these 5000.
  rfctest::ScriptedServer unannounced("HTTP/1.0 200 OK\r\n\r\n" + std::string(5000, 'x'));
  const fs::path folder = qvtest::freshFolder();
  // The announcing server is tried first. One request to each server shows that an oversized
  // document counts as a failed attempt and the next mirror gets its turn.
  RfcLocations where = locations({slashed(folder)}, {unannounced.address(), announced.address()});
  where.download.idleTimeout = 60s;
  where.download.maximumSize = 4096;
  Outcomes outcomes;
  CRFCDownload fetcher(1, where);
  EXPECT_TRUE(fetcher.Fetch(outcomes.slot()));
  EXPECT_EQ(outcomes.waitForFirst(), "");
  waitUntilWorkersEnded();
  EXPECT_EQ(announced.requests().size(), 1u);
  EXPECT_EQ(unannounced.requests().size(), 1u);
  EXPECT_TRUE(filesIn(folder).empty());
}
