#include "rfc/CRFCDownload.h"

#include "net/UrlParts.h"
#include "platform/ProgramPaths.h"
#include "platform/WorkerThreads.h"

#include <algorithm>
#include <boost/asio/io_context.hpp>
#include <boost/thread/thread.hpp>
#include <condition_variable>
#include <mutex>
#include <set>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace rfc {

namespace fs = std::filesystem;
using net::CHttpDownloadClient;
using net::HttpDownloadOptions;
using net::splitUrl;
using net::UrlParts;

namespace {

// The download workers of the process. Never destroyed: an abandoned worker may still
// end during the static teardown.
struct Workers {
  std::mutex mutex;
  std::condition_variable ended;
  int running = 0;
};

Workers& workers() {
  static Workers* const all = new Workers;
  return *all;
}

void workerStarted() {
  std::lock_guard<std::mutex> lock(workers().mutex);
  ++workers().running;
}

void workerEnded() {
  std::lock_guard<std::mutex> lock(workers().mutex);
  --workers().running;
  workers().ended.notify_all();
}

// The partial files of the attempts running in the process. A cancelled attempt removes
// its partial file when it ends, which may be after a newer request for the same RFC has
// started: so each attempt writes a name that no other running attempt holds.
class PartialFileClaims {
 public:
  fs::path claim(const fs::path& target) {
    std::lock_guard<std::mutex> lock(m_mutex);
    fs::path partial = withSuffix(target, ".part");
    for (int n = 1; m_held.count(partial) != 0; ++n) partial = withSuffix(target, "." + std::to_string(n) + ".part");
    m_held.insert(partial);
    return partial;
  }

  void release(const fs::path& partial) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_held.erase(partial);
  }

 private:
  static fs::path withSuffix(fs::path path, const std::string& suffix) {
    path += suffix;
    return path;
  }

  std::mutex m_mutex;
  std::set<fs::path> m_held;
};

PartialFileClaims& partialFileClaims() {
  static PartialFileClaims* const claims = new PartialFileClaims;
  return *claims;
}

std::string fileNameOf(unsigned int number) { return "rfc" + std::to_string(number) + ".txt"; }

// The folder an entry names: the entry without one trailing '/', except the root itself.
fs::path folderOfEntry(const std::string& entry) {
  std::string folder = entry;
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return fs::path(folder);
}

// A folder that exists is used as it is; a missing one is created and must then be a
// writable directory.
bool prepareFolder(const fs::path& folder) {
  std::error_code error;
  if (fs::exists(folder, error)) return true;
  if (folder.empty()) return false;
  fs::create_directories(folder, error);
  if (error || !fs::is_directory(folder, error)) return false;
  return ::access(folder.c_str(), W_OK) == 0;
}

bool fileExists(const fs::path& path) {
  std::error_code error;
  return fs::exists(path, error);
}

}  // namespace

// Everything a worker may touch after its fetcher is gone; guarded by `mutex`.
struct CRFCDownload::Shared {
  std::mutex mutex;
  boost::signals2::signal<void(const std::string&)> done;
  StatusSlot status;
  bool statusShown = false;
  unsigned int rfcNumber = 0;
  HttpDownloadOptions options;
  fs::path targetPath;
  std::vector<std::string> remainingAddresses;
  std::vector<std::string> triedAddresses;
  boost::thread worker;
  boost::asio::io_context* runningAttempt = nullptr;
  bool cancelled = false;

  // These run with the mutex held and only while not cancelled.
  void notify(const std::string& path) {
    if (statusShown) status("");
    statusShown = false;
    done(path);
  }
  void showStatus(const std::string& text) {
    if (!status) return;
    statusShown = true;
    status(text);
  }
  // Starts the next address's attempt; false when there was none to start, the failure told.
  bool downloadNext(const std::shared_ptr<Shared>& self);

  // With the mutex held: no slot runs from now on, and the running attempt stops.
  void cancel() {
    cancelled = true;
    done.disconnect_all_slots();
    status = nullptr;
    if (runningAttempt != nullptr) runningAttempt->stop();
  }
};

namespace {

// The requests alive in the process, for the cancellation at exit. Never destroyed.
struct Requests {
  std::mutex mutex;
  std::vector<std::weak_ptr<CRFCDownload::Shared>> alive;
};

Requests& requests() {
  static Requests* const all = new Requests;
  return *all;
}

}  // namespace

namespace {

struct AttemptOutcome {
  bool completed = false;
};

AttemptOutcome runAttempt(CRFCDownload::Shared& shared, const UrlParts& url, const fs::path& partialPath,
                          const HttpDownloadOptions& baseOptions);

void downloadThread(std::shared_ptr<CRFCDownload::Shared> shared, std::string url, fs::path target,
                    HttpDownloadOptions options) {
  AttemptOutcome outcome;
  const fs::path partialPath = partialFileClaims().claim(target);
  if (const auto parts = splitUrl(url)) outcome = runAttempt(*shared, *parts, partialPath, options);

  std::lock_guard<std::mutex> lock(shared->mutex);
  bool renamed = false;
  if (outcome.completed && !shared->cancelled) {
    std::error_code error;
    fs::rename(partialPath, target, error);
    renamed = !error;
  }
  // The client removed the file of a failed or stopped attempt; a completed one that
  // was cancelled or could not be renamed goes here. The name is released only then.
  std::error_code ignored;
  if (!renamed) fs::remove(partialPath, ignored);
  partialFileClaims().release(partialPath);
  if (shared->cancelled) return;
  if (renamed)
    shared->notify(target.string());
  else
    shared->downloadNext(shared);
}

AttemptOutcome runAttempt(CRFCDownload::Shared& shared, const UrlParts& url, const fs::path& partialPath,
                          const HttpDownloadOptions& baseOptions) {
  AttemptOutcome outcome;
  boost::asio::io_context io;
  HttpDownloadOptions options = baseOptions;
  options.secure = url.scheme == "https";
  std::unique_ptr<CHttpDownloadClient> client;
  {
    // The output file is made only while the request is live, and always as a new file:
    // a cancelled attempt of an earlier request for the same number may still hold the
    // old ".part" open and flush into it; it must not write into this download.
    std::lock_guard<std::mutex> lock(shared.mutex);
    if (shared.cancelled) return outcome;
    std::error_code ignored;
    fs::remove(partialPath, ignored);
    client = std::make_unique<CHttpDownloadClient>(io, url.host, url.port, url.object, partialPath, options);
    shared.runningAttempt = &io;
    shared.showStatus("Fetching " + fileNameOf(shared.rfcNumber) + " from " + url.host + "...");
  }
  client->SetCallbacks([] {}, [&outcome] { outcome.completed = true; });
  try {
    io.run();
  } catch (...) {
    // The client has cleaned up; the attempt simply failed.
  }
  client.reset();  // before its io_context
  std::lock_guard<std::mutex> lock(shared.mutex);
  shared.runningAttempt = nullptr;
  return outcome;
}

}  // namespace

bool CRFCDownload::Shared::downloadNext(const std::shared_ptr<Shared>& self) {
  if (remainingAddresses.empty()) {
    notify("");
    return false;
  }
  const std::string url = remainingAddresses.back() + fileNameOf(rfcNumber);
  triedAddresses.push_back(remainingAddresses.back());
  remainingAddresses.pop_back();
  // The previous worker is the caller itself when an attempt failed; it ends right after.
  worker.detach();
  workerStarted();
  auto started = platform::tryStartThread([&] {
    return boost::thread([self, url, target = targetPath, options = options]() mutable {
      downloadThread(std::move(self), url, target, options);
      workerEnded();
    });
  });
  if (started) {
    worker = std::move(*started);
    return true;
  }
  // No thread for the attempt: the fetch ends here as one that found the file nowhere.
  workerEnded();
  remainingAddresses.clear();
  notify("");
  return false;
}

CRFCDownload::CRFCDownload(unsigned int rfcNumber) : CRFCDownload(rfcNumber, rfcLocationsFromConfiguration()) {}

CRFCDownload::CRFCDownload(unsigned int rfcNumber, RfcLocations locations)
    : m_rfcNumber(rfcNumber), m_locations(std::move(locations)), m_shared(std::make_shared<Shared>()) {
  m_shared->rfcNumber = rfcNumber;
  m_shared->options = m_locations.download;
  std::lock_guard<std::mutex> lock(requests().mutex);
  auto& alive = requests().alive;
  alive.erase(std::remove_if(alive.begin(), alive.end(), [](const auto& request) { return request.expired(); }),
              alive.end());
  alive.push_back(m_shared);
}

CRFCDownload::~CRFCDownload() {
  std::lock_guard<std::mutex> lock(m_shared->mutex);
  m_shared->cancel();
  m_shared->worker.detach();
}

int CRFCDownload::RunningWorkers() {
  std::lock_guard<std::mutex> lock(workers().mutex);
  return workers().running;
}

bool CRFCDownload::CancelAllAndWait(std::chrono::milliseconds limit) {
  {
    std::lock_guard<std::mutex> lock(requests().mutex);
    for (const auto& request : requests().alive) {
      if (const auto shared = request.lock()) {
        std::lock_guard<std::mutex> sharedLock(shared->mutex);
        shared->cancel();
      }
    }
  }
  std::unique_lock<std::mutex> lock(workers().mutex);
  return workers().ended.wait_for(lock, limit, [] { return workers().running == 0; });
}

void CRFCDownload::SetStatusSlot(StatusSlot status) {
  std::lock_guard<std::mutex> lock(m_shared->mutex);
  m_shared->status = std::move(status);
}

bool CRFCDownload::Fetch(const Slot& slot) {
  {
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    m_shared->done.connect(slot);
  }
  if (FindLocal()) return true;

  std::lock_guard<std::mutex> lock(m_shared->mutex);
  if (m_shared->targetPath.empty() || m_locations.remoteAddresses.empty()) {
    // Nowhere to write, or nowhere to download from: the user is told at once.
    m_shared->notify("");
    return false;
  }
  m_shared->remainingAddresses = m_locations.remoteAddresses;
  return m_shared->downloadNext(m_shared);
}

bool CRFCDownload::FindLocal() {
  const std::string fileName = fileNameOf(m_rfcNumber);
  m_searchedFiles.clear();
  fs::path target;
  bool found = false;
  for (const std::string& entry : m_locations.localFolders) {
    if (!prepareFolder(folderOfEntry(entry))) continue;
    // The file name is appended to the entry exactly as written.
    target = fs::path(entry + fileName);
    m_searchedFiles.push_back(target);
    if (fileExists(target)) {
      found = true;
      break;
    }
  }
  if (!found && target.empty()) {
    if (const auto fallback = FallbackFolder()) {
      target = *fallback / fileName;
      m_searchedFiles.push_back(target);
      found = fileExists(target);
    }
  }
  std::lock_guard<std::mutex> lock(m_shared->mutex);
  m_shared->targetPath = target;
  if (found) m_shared->notify(target.string());
  return found;
}

std::string CRFCDownload::WhereLooked() const {
  const auto joined = [](const auto& items) {
    std::string text;
    for (const auto& item : items) text += (text.empty() ? "" : ", ") + fs::path(item).string();
    return text;
  };
  std::string line =
      m_searchedFiles.empty() ? "No local folder could be used" : "Looked for " + joined(m_searchedFiles);
  std::lock_guard<std::mutex> lock(m_shared->mutex);
  if (!m_shared->triedAddresses.empty())
    line += "; downloading it from " + joined(m_shared->triedAddresses) + " failed.";
  else if (m_locations.remoteAddresses.empty())
    line += "; no mirror is configured.";
  else
    line += "; no download was started.";
  return line;
}

std::optional<fs::path> CRFCDownload::FallbackFolder() const {
  if (!m_locations.applicationDataFolder || m_locations.applicationDataFolder->empty()) return std::nullopt;
  const fs::path folder = *m_locations.applicationDataFolder / platform::kApplicationFolderName / "RFC";
  std::error_code error;
  if (fs::exists(folder, error)) return folder;
  fs::create_directories(folder, error);
  if (error || !fs::is_directory(folder, error)) return std::nullopt;
  return folder;
}

}  // namespace rfc
