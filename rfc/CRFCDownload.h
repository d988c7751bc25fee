#pragma once
// Finds the text of one RFC: in the configured local folders (created when missing),
// else in the per-user fall-back folder, else downloads it from the configured mirrors,
// the last one first, each attempt on a worker thread of its own. The outcome is
// announced once through a signal: the local path, or "" when nothing was obtained.
//
// Destroying a fetcher cancels its download without waiting: once the destructor has
// returned no slot runs and none will. A connected slot may run on a worker thread and
// must return quickly without waiting for the GUI thread.

#include "rfc/RfcLocations.h"

#include <atomic>
#include <boost/signals2/signal.hpp>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace rfc {

class CRFCDownload {
 public:
  using Slot = std::function<void(const std::string&)>;

  explicit CRFCDownload(unsigned int rfcNumber);  // locations from the configuration
  CRFCDownload(unsigned int rfcNumber, RfcLocations locations);
  ~CRFCDownload();
  CRFCDownload(const CRFCDownload&) = delete;
  CRFCDownload& operator=(const CRFCDownload&) = delete;

  // Connects the slot and starts the lookup. True when the file was found locally or a
  // download was started; false when the failure was signalled at once.
  bool Fetch(const Slot& slot);

  // Download workers still running in the process (they end soon after their fetcher).
  static int RunningWorkers();

  // What the fetcher shares with its download workers (defined in the source).
  struct Shared;

 private:
  bool FindLocal();
  std::optional<std::filesystem::path> FallbackFolder() const;

  unsigned int m_rfcNumber;
  RfcLocations m_locations;
  std::shared_ptr<Shared> m_shared;
};

}  // namespace rfc
