/*
 * Runs one download as a chain of completion handlers: resolve, connect, optional TLS handshake,
 * request, status line, headers, then body reads until the stream ends. Each handler starts the
 * next step, and one timer, re-armed along the way, bounds the waits after the name is resolved.
 * Both head and body pass through m_response, whose unread bytes carry over from one step to the
 * next. A failure cleans up, calls the error callback and throws out of the handler, so no later
 * step starts. The client must outlive its pending handlers, since they capture this.
 */
#include "net/CHttpDownloadClient.h"

#include "net/HttpMessage.h"
#include "net/TlsStream.h"
#include "net/TlsTransport.h"
#include "platform/FileDescriptor.h"

#include <algorithm>
#include <boost/asio/connect.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/write.hpp>
#include <boost/format.hpp>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <string_view>
#include <unistd.h>

namespace net {

namespace asio = boost::asio;

CHttpDownloadClient::CHttpDownloadClient(asio::io_context& io, const std::string& host, const std::string& service,
                                         const std::string& path, const std::filesystem::path& localFile,
                                         const HttpDownloadOptions& options)
    : CHttpDownloadClient(io, host, service, path, localFile, options, -1) {}

CHttpDownloadClient::CHttpDownloadClient(asio::io_context& io, const std::string& host, const std::string& service,
                                         const std::string& path, int outputFd, const std::filesystem::path& shownAs,
                                         const HttpDownloadOptions& options)
    : CHttpDownloadClient(io, host, service, path, shownAs, options, outputFd) {}

// Both public constructors end here; a negative outputFd means that the file is opened by its
// path.
CHttpDownloadClient::CHttpDownloadClient(asio::io_context& io, const std::string& host, const std::string& service,
                                         const std::string& path, std::filesystem::path localFile,
                                         const HttpDownloadOptions& options, int outputFd)
    : m_output(outputFd),
      m_localFile(std::move(localFile)),
      m_io(io),
      m_options(options),
      m_host(host),
      m_service(service),
      m_resolver(io),
      m_socket(io),
      m_timer(io) {
  std::ostream(&m_request) << buildGetRequest(host, path);
  if (m_output < 0) {
    m_output = ::open(m_localFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    // Set only for a file opened here: the first flag allows closing it, the second removing it.
    m_ownsOutput = m_fileCreated = m_output >= 0;
  }
  // The callbacks are set after construction, so a failure found here is reported from run().
  if (m_output < 0) {
    // Read at once, before another library call can change errno.
    const std::string reason = std::strerror(errno);
    asio::post(m_io, [this, reason] {
      FailNetwork("Cannot open the file \"" + m_localFile.string() + "\" for writing: " + reason);
    });
    return;
  }
  // Posted rather than called, so that no step runs before the caller has set its callbacks and
  // entered run().
  asio::post(m_io, [this] { Start(); });
}

CHttpDownloadClient::~CHttpDownloadClient() {
  CloseFile();
  // Destroyed before the end (the io_context was stopped): the file is not a download.
  if (!m_completed) DeleteFile();
}

void CHttpDownloadClient::SetCallbacks(std::function<void()> onError, std::function<void()> onComplete) {
  m_onError = std::move(onError);
  m_onComplete = std::move(onComplete);
}

// An empty function turns progress reports off again.
void CHttpDownloadClient::SetProgressCallback(std::function<void(std::uint64_t)> onProgress) {
  m_onProgress = std::move(onProgress);
  m_hasProgress = static_cast<bool>(m_onProgress);
}

// Can be called repeatedly: the descriptor is forgotten after the first call, and a caller's
// descriptor is forgotten without being closed. Any body bytes that arrive later then fail to be
// written.
void CHttpDownloadClient::CloseFile() {
  if (m_ownsOutput && m_output >= 0) ::close(m_output);
  m_output = -1;
}

void CHttpDownloadClient::Start() {
  // Done before the lookup, so a TLS transport that cannot be loaded fails the download before any
  // network traffic.
  if (m_options.secure) OpenTlsChannel();
  m_resolver.async_resolve(m_host, m_service, Tcp::resolver::address_configured,
                           [this](const ErrorCode& error, const Tcp::resolver::results_type& endpoints) {
                             HandleResolve(error, endpoints);
                           });
}

void CHttpDownloadClient::OpenTlsChannel() {
  std::string error;
  const TlsTransport* transport = tlsTransport(error);
  // FailNetwork throws, so the lines after such a check can rely on the value being good.
  if (!transport) FailNetwork(tlsTransportLoadFailure(error));
  std::unique_ptr<TlsChannel> channel(
      transport->newChannel(m_socket, TlsSettings{m_host, m_options.extraTrustedCertificates}, error));
  if (!channel) FailNetwork(error);
  m_tls = std::make_unique<TlsStream>(std::move(channel), m_socket.get_executor());
}

void CHttpDownloadClient::HandleResolve(const ErrorCode& error, const Tcp::resolver::results_type& endpoints) {
  if (error) FailNetwork(error.message());
  // Kept in a member because HandleConnect needs the end of the list to know when the addresses
  // run out.
  m_endpoints = endpoints;
  ConnectTo(m_endpoints.begin());
}

void CHttpDownloadClient::ConnectTo(Tcp::resolver::results_type::iterator endpoint) {
  // Each address gets the full time-out: with three silent addresses and 10 seconds each, failing
  // takes about 30 seconds.
  ArmTimer(m_options.connectTimeout);
  m_socket.async_connect(*endpoint, [this, endpoint](const ErrorCode& error) { HandleConnect(error, endpoint); });
}

void CHttpDownloadClient::HandleConnect(const ErrorCode& error, Tcp::resolver::results_type::iterator endpoint) {
  if (error) {
    // A refused or timed-out connect moves on to the next address of the host.
    const auto next = std::next(endpoint);
    // Only the error of the last address tried is reported.
    if (next == m_endpoints.end()) FailNetwork(ReportedError(error).message());
    ErrorCode ignored;
    // The next async_connect needs a closed socket, which it opens again for the address family of
    // its endpoint. ConnectTo also clears the time-out mark of the failed attempt.
    m_socket.close(ignored);
    ConnectTo(next);
    return;
  }
  if (!m_tls) {
    SendRequest();
    return;
  }
  ArmTimer(m_options.idleTimeout);
  m_tls->channel().asyncHandshake([this](const ErrorCode& e) { HandleHandshake(e); });
}

void CHttpDownloadClient::HandleHandshake(const ErrorCode& error) {
  if (error) FailNetwork(ReportedError(error).message());
  SendRequest();
}

void CHttpDownloadClient::SendRequest() {
  ArmTimer(m_options.idleTimeout);
  auto handler = [this](const ErrorCode& error, std::size_t) { HandleWriteRequest(error); };
  if (m_tls)
    asio::async_write(*m_tls, m_request, handler);
  else
    asio::async_write(m_socket, m_request, handler);
}

template <class Handler>
void CHttpDownloadClient::ReadUntil(const char* delimiter, Handler handler) {
  // m_response holds at most kMaximumHeadSize bytes: a longer head fails with not_found.
  ArmTimer(m_options.idleTimeout);
  // The handler is a pointer to a member function, called on this once the read ends; the length
  // counts the bytes up to and including the delimiter, though more may already be in the buffer.
  auto completion = [this, handler](const ErrorCode& error, std::size_t length) { (this->*handler)(error, length); };
  if (m_tls)
    asio::async_read_until(*m_tls, m_response, delimiter, completion);
  else
    asio::async_read_until(m_socket, m_response, delimiter, completion);
}

template <class Handler>
void CHttpDownloadClient::ReadSome(Handler handler) {
  // The low-speed window, not each read, bounds the time a body may take.
  auto completion = [this, handler](const ErrorCode& error, std::size_t length) { (this->*handler)(error, length); };
  if (m_tls)
    asio::async_read(*m_tls, m_response, asio::transfer_at_least(1), completion);
  else
    asio::async_read(m_socket, m_response, asio::transfer_at_least(1), completion);
}

void CHttpDownloadClient::HandleWriteRequest(const ErrorCode& error) {
  if (error) FailNetwork(ReportedError(error).message());
  ReadUntil("\r\n", &CHttpDownloadClient::HandleReadStatusLine);
}

void CHttpDownloadClient::HandleReadStatusLine(const ErrorCode& error, std::size_t lineLength) {
  FailOnHeadError(error);
  // The line stays in m_response, so the head's size limit covers it too.
  const auto pending = m_response.data();
  // The length includes the CRLF: "HTTP/1.0 200 OK\r\n" is 17 bytes, of which 15 make the line.
  const std::string line(asio::buffers_begin(pending), asio::buffers_begin(pending) + (lineLength - 2));
  const std::optional<unsigned> statusCode = parseStatusCode(line);
  if (!statusCode) FailProtocol("Invalid network response!");
  // Nothing but 200 is accepted; redirects and other success codes fail too.
  if (*statusCode != 200)
    FailProtocol(
        (boost::format("Getting \"%1%\" response returned with status code %2%") % m_localFile.string() % *statusCode)
            .str());
  // Found at once when no header line follows: the status line's CRLF starts the blank line.
  ReadUntil("\r\n\r\n", &CHttpDownloadClient::HandleReadHeaders);
}

void CHttpDownloadClient::HandleReadHeaders(const ErrorCode& error, std::size_t headLength) {
  FailOnHeadError(error);
  const auto pending = m_response.data();
  const std::string head(asio::buffers_begin(pending), asio::buffers_begin(pending) + headLength);
  // Takes out the head only. Body bytes that came in the same read stay in the buffer.
  m_response.consume(headLength);
  // The header block starts after the first line feed, which ends the status line.
  const AnnouncedLength announced = announcedContentLength(std::string_view(head).substr(head.find('\n') + 1));
  if (!announced.valid) FailProtocol("Invalid network response! (an invalid or conflicting Content-Length)");
  m_announcedLength = announced.length;
  if (m_announcedLength && m_options.maximumSize && *m_announcedLength > *m_options.maximumSize)
    FailProtocol((boost::format("The download of %1% bytes is larger than the %2% bytes allowed") % *m_announcedLength %
                  *m_options.maximumSize)
                     .str());
  // Writes the body bytes that arrived along with the head; a later read would wait for new ones.
  // This comes after the Content-Length checks, so an oversized announcement leaves the file
  // empty.
  if (!WriteResponseToFile()) FailNetwork(WriteFailure());
  ArmLowSpeedWindow();
  ReadContent();
}

void CHttpDownloadClient::ReadContent() { ReadSome(&CHttpDownloadClient::HandleReadContent); }

// Reading goes on until the stream ends, even once the announced length is reached, so that
// surplus bytes are noticed.
void CHttpDownloadClient::HandleReadContent(const ErrorCode& error, std::size_t) {
  if (!error) {
    if (!WriteResponseToFile()) FailNetwork(WriteFailure());
    ReadContent();
  } else if (IsEndOfStream(error)) {
    Finish();
  } else {
    FailNetwork(ReportedError(error).message());
  }
}

void CHttpDownloadClient::Finish() {
  DisarmTimer();
  ErrorCode ignored;
  m_socket.close(ignored);
  // An early close is a failure when a length was announced: 700 bytes of 1000 do not count as a
  // download. Without a Content-Length, the end of the stream is the only sign of completeness.
  if (m_announcedLength && m_bodyBytes < *m_announcedLength)
    FailNetwork(
        (boost::format("The connection closed after %1% of %2% announced bytes") % m_bodyBytes % *m_announcedLength)
            .str());
  // A late write error (a full disk, a quota) shows at the close of a file opened here.
  const bool closed = !m_ownsOutput || ::close(m_output) == 0;
  if (!closed) m_writeError = std::error_code(errno, std::generic_category());
  // Forgotten before FailNetwork, whose clean-up would otherwise close the same descriptor number
  // a second time.
  if (m_ownsOutput) m_output = -1;
  if (!closed) FailNetwork(WriteFailure());
  // Set before the callback, so that the destructor keeps the file even if the callback throws.
  m_completed = true;
  if (m_onComplete) m_onComplete();
}

// Replaces the wait that was running. Setting a new expiry cancels the old wait, but a handler
// already queued as expired still runs; its older generation number makes it do nothing.
void CHttpDownloadClient::ArmTimer(std::chrono::steady_clock::duration timeout) {
  const unsigned generation = ++m_timerGeneration;
  m_timedOut = false;
  m_timer.expires_after(timeout);
  m_timer.async_wait([this, generation](const ErrorCode& error) {
    if (!error && generation == m_timerGeneration) TimeOut();
  });
}

// A body must move kLowSpeedBytes in every idle time-out window: a server that drips
// a byte now and then cannot hold the download for ever.
void CHttpDownloadClient::ArmLowSpeedWindow() {
  const unsigned generation = ++m_timerGeneration;
  m_timedOut = false;
  m_windowStartBytes = m_bodyBytes;
  m_timer.expires_after(m_options.idleTimeout);
  m_timer.async_wait([this, generation](const ErrorCode& error) {
    if (error || generation != m_timerGeneration) return;
    // With a window that began at 5000 bytes, a count of 5800 is 800 bytes of progress and times
    // out, while 6100 is 1100 bytes and opens a new window from there.
    if (m_bodyBytes - m_windowStartBytes < kLowSpeedBytes)
      TimeOut();
    else
      ArmLowSpeedWindow();
  });
}

void CHttpDownloadClient::TimeOut() {
  // Closing the socket aborts the pending operation; its handler reports the time-out.
  m_timedOut = true;
  ErrorCode ignored;
  m_socket.close(ignored);
}

// Returns only when there is no error. A full buffer without the delimiter is the server's fault
// and goes out as a protocol failure, the rest as network failures.
void CHttpDownloadClient::FailOnHeadError(const ErrorCode& error) {
  if (!error) return;
  if (error == asio::error::not_found)
    FailProtocol(
        (boost::format("Invalid network response! (the status line and headers exceed %1% bytes)") % kMaximumHeadSize)
            .str());
  FailNetwork(ReportedError(error).message());
}

void CHttpDownloadClient::DisarmTimer() {
  // Cancelling cannot recall a handler that is already queued, so the generation moves on as well.
  ++m_timerGeneration;
  m_timer.cancel();
}

// An operation cut off by TimeOut ends with an abort error, which would hide the cause; the mark
// turns it back into a time-out.
CHttpDownloadClient::ErrorCode CHttpDownloadClient::ReportedError(const ErrorCode& error) const {
  return m_timedOut ? ErrorCode(asio::error::timed_out) : error;
}

bool CHttpDownloadClient::IsEndOfStream(const ErrorCode& error) const {
  // Checked first, so that a socket closed by the timer is never mistaken for the end of the body.
  if (m_timedOut) return false;
  if (!m_tls) return error == asio::error::eof;
  switch (m_tls->channel().readEnd(error)) {
    case TlsChannel::ReadEnd::closed:
      return true;
    case TlsChannel::ReadEnd::truncated:
      // A TLS peer that closes without close_notify is accepted only when it delivered
      // everything it announced; otherwise the body may have been cut by an attacker.
      return m_announcedLength && m_bodyBytes >= *m_announcedLength;
    case TlsChannel::ReadEnd::notAnEnd:
      break;
  }
  return false;
}

// Runs before the arriving bytes are written, so the file never grows past a limit: with 1000
// announced and 900 written, another 200 fail and the file stays at 900.
void CHttpDownloadClient::CheckBodyLimits(std::uint64_t arriving) {
  const std::uint64_t total = m_bodyBytes + arriving;
  if (m_announcedLength && total > *m_announcedLength)
    FailProtocol(
        (boost::format("The response body is longer than the %1% bytes announced") % *m_announcedLength).str());
  if (m_options.maximumSize && total > *m_options.maximumSize)
    FailProtocol((boost::format("The download is larger than the %1% bytes allowed") % *m_options.maximumSize).str());
}

// Empties m_response into the output. A failed write returns false, with the system's reason in
// m_writeError if there is one, but a broken size limit throws from CheckBodyLimits.
bool CHttpDownloadClient::WriteResponseToFile() {
  const std::size_t size = m_response.size();
  if (size == 0) return true;
  CheckBodyLimits(size);
  if (m_output < 0) return false;
  for (const auto& buffer : m_response.data()) {
    const std::string_view bytes(static_cast<const char*>(buffer.data()), buffer.size());
    if (!platform::writeAllBytes(m_output, bytes, m_writeError)) return false;
  }
  // Consumed and counted only after every buffer is written, so m_bodyBytes, the low-speed window
  // and the progress reports count only written bytes.
  m_response.consume(size);
  m_bodyBytes += size;
  m_total = m_bodyBytes;
  if (m_hasProgress) m_onProgress(m_total);
  return true;
}

void CHttpDownloadClient::DeleteFile() {
  if (!m_fileCreated) return;  // never remove what this client did not create
  std::error_code ignored;
  std::filesystem::remove(m_localFile, ignored);
}

void CHttpDownloadClient::CleanUpAfterFailure() {
  // The timer goes first so that it cannot fire on a failed download; the file is closed before it
  // is deleted.
  DisarmTimer();
  ErrorCode ignored;
  m_resolver.cancel();
  m_socket.close(ignored);
  CloseFile();
  // Deleted before the error callback: the caller's next attempt reuses the path.
  DeleteFile();
  if (m_onError) m_onError();
}

std::string CHttpDownloadClient::WriteFailure() const {
  std::string text = "Cannot write the file \"" + m_localFile.string() + "\"";
  if (m_writeError) text += ": " + m_writeError.message();
  return text;
}

void CHttpDownloadClient::FailNetwork(const std::string& text) {
  CleanUpAfterFailure();
  throw std::string(text);
}

void CHttpDownloadClient::FailProtocol(const std::string& text) {
  CleanUpAfterFailure();
  throw std::runtime_error(text);
}

}  // namespace net
