#pragma once
// Where RFC texts are looked for and fetched from.

#include "net/CHttpDownloadClient.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace rfc {

// No RFC comes near this; a mirror sending more is not sending an RFC.
constexpr std::uint64_t kLargestRfcText = 64ull * 1024 * 1024;

struct RfcLocations {
  // Local folder prefixes as configured; the file name is appended as written.
  std::vector<std::string> localFolders;
  // Address prefixes of the mirrors; the file name is appended as written.
  std::vector<std::string> remoteAddresses;
  // The per-user application-data folder, whose "Brenwick Quirevault/RFC" is the fall-back.
  std::optional<std::filesystem::path> applicationDataFolder;
  // Time-out, size and trust settings of every download attempt.
  net::HttpDownloadOptions download = [] {
    net::HttpDownloadOptions options;
    options.maximumSize = kLargestRfcText;
    return options;
  }();
};

// The lists "rfcref/local/path" and "rfcref/remote/address" of the per-user
// configuration, and the application-data folder. Call on the GUI thread.
RfcLocations rfcLocationsFromConfiguration();

}  // namespace rfc
