#pragma once
// Finds the text of one RFC: in the configured local folders (created when missing),
// else in the per-user fall-back folder, else downloads it from the configured mirrors,
// the last one first, each attempt on a worker thread of its own. The outcome is
// announced once through a signal: the local path, or "" when nothing was obtained.
//
// Destroying a fetcher cancels its download without waiting: once the destructor has
// returned no slot runs and none will. A connected slot may run on a worker thread and
// must return quickly without waiting for the GUI thread. Each download attempt writes
// a partial file beside the target, which no failed or cancelled attempt leaves behind.

#include "rfc/RfcLocations.h"

#include <atomic>
#include <boost/signals2/signal.hpp>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rfc {

class CRFCDownload {
 public:
  using Slot = std::function<void(const std::string&)>;
  // Told what a running download is doing, for the status bar: "Fetching rfc20.txt from
  // 127.0.0.1..." as each attempt starts, "" once the download has ended (just before
  // the outcome). Runs on a worker thread, under the same rules as a Slot.
  using StatusSlot = std::function<void(const std::string& status)>;

  explicit CRFCDownload(unsigned int rfcNumber);  // locations from the configuration
  CRFCDownload(unsigned int rfcNumber, RfcLocations locations);
  ~CRFCDownload();
  CRFCDownload(const CRFCDownload&) = delete;
  CRFCDownload& operator=(const CRFCDownload&) = delete;

  // Connects the slot and starts the lookup. True when the file was found locally or a
  // download was started; false when the failure was signalled at once.
  bool Fetch(const Slot& slot);
  // Before Fetch. A file found locally shows no status.
  void SetStatusSlot(StatusSlot status);

  // Where the lookup looked, for telling the user after a failure: the files looked for
  // in the local folders and the mirrors the download was tried from, in that order, as
  // one line. Call on the thread that called Fetch, after the outcome.
  std::string WhereLooked() const;

  // Download workers still running in the process (they end soon after their fetcher).
  static int RunningWorkers();
  // At exit, before the libraries the workers use are torn down: cancels every download
  // (no slot runs afterwards) and waits up to `limit` for the workers to end. False when
  // some did not; they are abandoned.
  static bool CancelAllAndWait(std::chrono::milliseconds limit);

  // What the fetcher shares with its download workers (defined in the source).
  struct Shared;

 private:
  bool FindLocal();
  std::optional<std::filesystem::path> FallbackFolder() const;

  unsigned int m_rfcNumber;
  RfcLocations m_locations;
  std::vector<std::filesystem::path> m_searchedFiles;
  std::shared_ptr<Shared> m_shared;
};

}  // namespace rfc
