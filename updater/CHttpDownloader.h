#pragma once
// One HTTP or HTTPS download of one address into one local file, run to its end on the
// calling thread (any thread; the progress callback runs on it too); a fresh object per
// file. A failed download into a file named by its path leaves no file behind; one into
// a descriptor leaves that file to its caller.
//
// Failures answer false. A protocol failure (a reply that is not HTTP, a status other
// than 200) is also shown through the message sink as an error box and waits for it to
// be closed; network failures (no host, refused, cut off, idle too long, an output
// file that cannot be opened) are not shown. Either way LastError() says why.

#include "net/CHttpDownloadClient.h"
#include "net/UrlParts.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace updater {
class UserMessages;
}

class CHttpDownloader {
 public:
  // The running total of body bytes written so far, after every block.
  using Progress = std::function<void(std::uint64_t)>;

  explicit CHttpDownloader(updater::UserMessages* messages = nullptr, net::HttpDownloadOptions options = {});

  void SetProgressCallback(Progress progress);

  // Fetches `path` from server:port over plain http (or https when the options say so).
  bool Download(const std::string& server, const std::string& port, const std::string& path,
                const std::filesystem::path& localFile);
  // The same into `outputFd`, open for writing and kept open (HttpDownloadClient.h);
  // `shownAs` is the file's path for messages.
  bool Download(const std::string& server, const std::string& port, const std::string& path, int outputFd,
                const std::filesystem::path& shownAs);
  // Fetches an http or https address; one the URL splitter refuses answers false
  // without a box.
  bool DownloadUrl(const std::string& url, const std::filesystem::path& localFile);
  // The same into `outputFd` (see Download).
  bool DownloadUrl(const std::string& url, int outputFd, const std::filesystem::path& shownAs);

  // Why the last download failed, in the system's or the server's words, naming the
  // address (never the local file); "" after a success.
  const std::string& LastError() const { return m_lastError; }

 private:
  using ClientFactory = std::function<std::unique_ptr<net::CHttpDownloadClient>(boost::asio::io_context&)>;
  // The address's parts, the options' scheme set from it; nothing (LastError says so) for
  // an address the URL splitter refuses.
  std::optional<net::UrlParts> SplitAddress(const std::string& url);
  bool Run(const std::string& server, const std::string& port, const std::string& path,
           const std::filesystem::path& localFile, const ClientFactory& makeClient);

  updater::UserMessages* m_messages;
  net::HttpDownloadOptions m_options;
  Progress m_progress;
  std::string m_lastError;
};
