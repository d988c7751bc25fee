#pragma once
// One HTTP/1.0 GET of one address into one local file, in the Boost.Asio style: the
// whole exchange runs as completion handlers inside the caller's io_context::run().
// Failures leave run() by throwing: network-level failures as a plain std::string with
// the system's message, protocol failures as std::runtime_error. A download into a file
// named by its path that did not complete never leaves that file behind: not after a
// failure, and not when the client is destroyed before the end (a stopped io_context, a
// cancelled download). A download into a descriptor the caller opened writes there and
// nowhere else; the caller owns that file, and removes it after a failure.
//
// Hostile servers are bounded: the status line and headers may take kMaximumHeadSize
// bytes in all, a body must keep to its Content-Length and to the caller's maximum
// size, and a body that moves fewer than kLowSpeedBytes in one idle time-out window
// fails as timed out.

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/streambuf.hpp>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace net {

class TlsStream;

struct HttpDownloadOptions {
  // https: TLS with certificate and host-name verification; the request stays HTTP/1.0.
  // The TLS transport is loaded when the first https download starts (TlsTransport.h).
  bool secure = false;
  // Longest wait for a handshake, the request, the status line or the headers; and the
  // window in which a body must move at least kLowSpeedBytes.
  std::chrono::steady_clock::duration idleTimeout = std::chrono::seconds(60);
  // Certificates trusted besides the system's store (PEM file; empty: none).
  std::filesystem::path extraTrustedCertificates;
  // Longest wait for one address of the host to accept the connection.
  std::chrono::steady_clock::duration connectTimeout = std::chrono::seconds(10);
  // Largest body accepted, in bytes; nothing: no limit. A larger Content-Length fails
  // before any byte is written, a body growing past it fails as soon as it does.
  std::optional<std::uint64_t> maximumSize;
};

class CHttpDownloadClient {
 public:
  static constexpr std::size_t kMaximumHeadSize = 64 * 1024;
  static constexpr std::uint64_t kLowSpeedBytes = 1024;

  CHttpDownloadClient(boost::asio::io_context& io, const std::string& host, const std::string& service,
                      const std::string& path, const std::filesystem::path& localFile,
                      const HttpDownloadOptions& options = {});
  // Writes the body at the position of `outputFd`, a file open for writing that stays the
  // caller's (never closed or removed here); `shownAs` names it in failure texts.
  CHttpDownloadClient(boost::asio::io_context& io, const std::string& host, const std::string& service,
                      const std::string& path, int outputFd, const std::filesystem::path& shownAs,
                      const HttpDownloadOptions& options = {});
  ~CHttpDownloadClient();
  CHttpDownloadClient(const CHttpDownloadClient&) = delete;
  CHttpDownloadClient& operator=(const CHttpDownloadClient&) = delete;

  // Main program: called on every failure (before it is thrown) and after a complete body.
  void SetCallbacks(std::function<void()> onError, std::function<void()> onComplete);
  // Updater: the running count of body bytes written, after every write.
  void SetProgressCallback(std::function<void(std::uint64_t)> onProgress);

  void CloseFile();

 private:
  using Tcp = boost::asio::ip::tcp;
  using ErrorCode = boost::system::error_code;

  CHttpDownloadClient(boost::asio::io_context& io, const std::string& host, const std::string& service,
                      const std::string& path, std::filesystem::path localFile, const HttpDownloadOptions& options,
                      int outputFd);
  void Start();
  void OpenTlsChannel();
  void HandleResolve(const ErrorCode& error, const Tcp::resolver::results_type& endpoints);
  void ConnectTo(Tcp::resolver::results_type::iterator endpoint);
  void HandleConnect(const ErrorCode& error, Tcp::resolver::results_type::iterator endpoint);
  void HandleHandshake(const ErrorCode& error);
  void SendRequest();
  void HandleWriteRequest(const ErrorCode& error);
  void HandleReadStatusLine(const ErrorCode& error, std::size_t lineLength);
  void HandleReadHeaders(const ErrorCode& error, std::size_t headLength);
  void ReadContent();
  void HandleReadContent(const ErrorCode& error, std::size_t);
  void Finish();

  template <class Handler>
  void ReadUntil(const char* delimiter, Handler handler);
  template <class Handler>
  void ReadSome(Handler handler);

  void ArmTimer(std::chrono::steady_clock::duration timeout);
  void ArmLowSpeedWindow();
  void DisarmTimer();
  void TimeOut();
  void FailOnHeadError(const ErrorCode& error);
  ErrorCode ReportedError(const ErrorCode& error) const;
  bool IsEndOfStream(const ErrorCode& error) const;
  void CheckBodyLimits(std::uint64_t arriving);
  bool WriteResponseToFile();
  void DeleteFile();
  // "Cannot write the file ..." with the system's reason when there is one.
  std::string WriteFailure() const;
  [[noreturn]] void FailNetwork(const std::string& text);
  [[noreturn]] void FailProtocol(const std::string& text);
  void CleanUpAfterFailure();

  std::uint64_t m_total = 0;
  bool m_hasProgress = false;
  // The file written: owned (and removed after a failure) when opened here by path.
  int m_output = -1;
  bool m_ownsOutput = false;
  std::error_code m_writeError;
  std::filesystem::path m_localFile;
  bool m_fileCreated = false;
  bool m_completed = false;
  std::function<void()> m_onError;
  std::function<void()> m_onComplete;
  std::function<void(std::uint64_t)> m_onProgress;

  boost::asio::io_context& m_io;
  HttpDownloadOptions m_options;
  std::string m_host;
  std::string m_service;
  Tcp::resolver m_resolver;
  Tcp::socket m_socket;
  // https only; declared after the socket it runs over, so that it goes first.
  std::unique_ptr<TlsStream> m_tls;
  boost::asio::steady_timer m_timer;
  unsigned m_timerGeneration = 0;
  bool m_timedOut = false;
  Tcp::resolver::results_type m_endpoints;
  boost::asio::streambuf m_request;
  boost::asio::streambuf m_response{kMaximumHeadSize};
  std::uint64_t m_bodyBytes = 0;
  std::uint64_t m_windowStartBytes = 0;
  std::optional<std::uint64_t> m_announcedLength;
};

}  // namespace net
