/*
 * Runs one download to its end on an io_context of its own and turns failures into a false result
 * with a stored reason. The URL forms first go through SplitAddress, which sets the scheme in
 * m_options, then into the matching Download. Both Download forms hand Run a factory, differing
 * only in where the body goes; Run builds the client and sorts failures by the type thrown.
 */
#include "updater/CHttpDownloader.h"

#include "net/UrlParts.h"
#include "updater/UserMessages.h"

#include <boost/asio/io_context.hpp>
#include <boost/thread/exceptions.hpp>
#include <exception>

namespace {

// The client names the local file in its texts ("Getting \"<file>\" response ..."); the
// user knows the download by its address, so that is what the text names instead.
std::string namingAddress(std::string text, const std::filesystem::path& localFile, const std::string& address) {
  // Only the first quoted occurrence is replaced; a text without the quoted path comes back
  // unchanged.
  const std::string quotedFile = "\"" + localFile.string() + "\"";
  const std::size_t at = text.find(quotedFile);
  if (at != std::string::npos) text.replace(at, quotedFile.size(), "\"" + address + "\"");
  return text;
}

}  // namespace

CHttpDownloader::CHttpDownloader(updater::UserMessages* messages, net::HttpDownloadOptions options)
    : m_messages(messages), m_options(std::move(options)) {}

void CHttpDownloader::SetProgressCallback(Progress progress) { m_progress = std::move(progress); }

bool CHttpDownloader::Download(const std::string& server, const std::string& port, const std::string& path,
                               const std::filesystem::path& localFile) {
  return Run(server, port, path, localFile, [&](boost::asio::io_context& io) {
    return std::make_unique<net::CHttpDownloadClient>(io, server, port, path, localFile, m_options);
  });
}

bool CHttpDownloader::Download(const std::string& server, const std::string& port, const std::string& path,
                               int outputFd, const std::filesystem::path& shownAs) {
  return Run(server, port, path, shownAs, [&](boost::asio::io_context& io) {
    return std::make_unique<net::CHttpDownloadClient>(io, server, port, path, outputFd, shownAs, m_options);
  });
}

bool CHttpDownloader::Run(const std::string& server, const std::string& port, const std::string& path,
                          const std::filesystem::path& localFile, const ClientFactory& makeClient) {
  m_lastError.clear();
  try {
    // Declared before the client, so it is destroyed after the client built on it.
    boost::asio::io_context io;
    const std::unique_ptr<net::CHttpDownloadClient> client = makeClient(io);
    if (m_progress) client->SetProgressCallback(m_progress);
    // Blocks until no work is left; what a handler throws comes out here and reaches the catches
    // below.
    io.run();
    return true;
  } catch (const std::exception& error) {
    // Host h, port 8080 and path /f give h:8080/f after the scheme; an empty port drops its colon
    // too.
    const std::string address =
        (m_options.secure ? "https://" : "http://") + server + (port.empty() ? "" : ":" + port) + path;
    m_lastError = namingAddress(error.what(), localFile, address);
    updater::tell(m_messages, {m_lastError, updater::MessageButtons::Ok, updater::MessageIcon::Error, true});
    return false;
  } catch (const boost::thread_interrupted&) {
    // This type does not derive from std::exception; without this clause the catch-all would turn
    // a stop into an ordinary failure.
    throw;  // a stop asked for while the file came in: the worker ends, the partial file is gone
  } catch (const std::string& text) {
    // Network failures arrive as plain text: the user is not troubled with them here.
    m_lastError = text;
    return false;
  } catch (...) {
    m_lastError = "unknown failure";
    return false;
  }
}

bool CHttpDownloader::DownloadUrl(const std::string& url, const std::filesystem::path& localFile) {
  const auto parts = SplitAddress(url);
  return parts && Download(parts->host, parts->port, parts->object, localFile);
}

bool CHttpDownloader::DownloadUrl(const std::string& url, int outputFd, const std::filesystem::path& shownAs) {
  const auto parts = SplitAddress(url);
  return parts && Download(parts->host, parts->port, parts->object, outputFd, shownAs);
}

std::optional<net::UrlParts> CHttpDownloader::SplitAddress(const std::string& url) {
  auto parts = net::splitUrl(url);
  if (!parts) {
    m_lastError = "not an http or https address";
    return std::nullopt;
  }
  // Must be set before Download, whose factory passes m_options to the client; the value stays for
  // later Download calls on this object.
  m_options.secure = parts->scheme == "https";
  return parts;
}
