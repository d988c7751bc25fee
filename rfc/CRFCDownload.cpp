#include "rfc/CRFCDownload.h"

#include "net/UrlParts.h"
#include "platform/ProgramPaths.h"

#include <boost/asio/io_context.hpp>
#include <boost/thread/thread.hpp>
#include <mutex>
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

std::atomic<int> runningWorkers{0};

std::string fileNameOf(unsigned int number) { return "rfc" + std::to_string(number) + ".txt"; }

// The folder an entry names: the entry without one trailing '/'.
fs::path folderOfEntry(const std::string& entry) {
  std::string folder = entry;
  if (!folder.empty() && folder.back() == '/') folder.pop_back();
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

fs::path partialPathOf(const fs::path& target) {
  fs::path partial = target;
  partial += ".part";
  return partial;
}

}  // namespace

// Everything a worker may touch after its fetcher is gone; guarded by `mutex`.
struct CRFCDownload::Shared {
  std::mutex mutex;
  boost::signals2::signal<void(const std::string&)> done;
  unsigned int rfcNumber = 0;
  HttpDownloadOptions options;
  fs::path targetPath;
  std::vector<std::string> remainingAddresses;
  boost::thread worker;
  boost::asio::io_context* runningAttempt = nullptr;
  bool cancelled = false;

  // Both run with the mutex held and only while not cancelled.
  void notify(const std::string& path) { done(path); }
  void downloadNext(const std::shared_ptr<Shared>& self);
};

namespace {

struct AttemptOutcome {
  bool completed = false;
};

AttemptOutcome runAttempt(CRFCDownload::Shared& shared, const UrlParts& url, const fs::path& partialPath,
                          const HttpDownloadOptions& baseOptions);

void downloadThread(std::shared_ptr<CRFCDownload::Shared> shared, std::string url, fs::path target,
                    HttpDownloadOptions options) {
  AttemptOutcome outcome;
  const fs::path partialPath = partialPathOf(target);
  if (const auto parts = splitUrl(url)) outcome = runAttempt(*shared, *parts, partialPath, options);

  std::lock_guard<std::mutex> lock(shared->mutex);
  // A cancelled request may leave its ".part" behind: a newer request for the same
  // number may be writing that very path now.
  if (shared->cancelled) return;
  if (outcome.completed) {
    std::error_code error;
    fs::rename(partialPath, target, error);
    if (!error) {
      shared->notify(target.string());
      return;
    }
  }
  std::error_code ignored;
  fs::remove(partialPath, ignored);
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

void CRFCDownload::Shared::downloadNext(const std::shared_ptr<Shared>& self) {
  if (remainingAddresses.empty()) {
    notify("");
    return;
  }
  const std::string url = remainingAddresses.back() + fileNameOf(rfcNumber);
  remainingAddresses.pop_back();
  // The previous worker is the caller itself when an attempt failed; it ends right after.
  worker.detach();
  ++runningWorkers;
  worker = boost::thread([self, url, target = targetPath, options = options] {
    downloadThread(self, url, target, options);
    --runningWorkers;
  });
}

CRFCDownload::CRFCDownload(unsigned int rfcNumber) : CRFCDownload(rfcNumber, rfcLocationsFromConfiguration()) {}

CRFCDownload::CRFCDownload(unsigned int rfcNumber, RfcLocations locations)
    : m_rfcNumber(rfcNumber), m_locations(std::move(locations)), m_shared(std::make_shared<Shared>()) {
  m_shared->rfcNumber = rfcNumber;
  m_shared->options = m_locations.download;
}

CRFCDownload::~CRFCDownload() {
  std::lock_guard<std::mutex> lock(m_shared->mutex);
  m_shared->cancelled = true;
  m_shared->done.disconnect_all_slots();
  if (m_shared->runningAttempt != nullptr) m_shared->runningAttempt->stop();
  m_shared->worker.detach();
}

int CRFCDownload::RunningWorkers() { return runningWorkers.load(); }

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
  m_shared->downloadNext(m_shared);
  return true;
}

bool CRFCDownload::FindLocal() {
  const std::string fileName = fileNameOf(m_rfcNumber);
  fs::path target;
  bool found = false;
  for (const std::string& entry : m_locations.localFolders) {
    if (!prepareFolder(folderOfEntry(entry))) continue;
    // The file name is appended to the entry exactly as written.
    target = fs::path(entry + fileName);
    if (fileExists(target)) {
      found = true;
      break;
    }
  }
  if (!found && target.empty()) {
    if (const auto fallback = FallbackFolder()) {
      target = *fallback / fileName;
      found = fileExists(target);
    }
  }
  std::lock_guard<std::mutex> lock(m_shared->mutex);
  m_shared->targetPath = target;
  if (found) m_shared->notify(target.string());
  return found;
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
