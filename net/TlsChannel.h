#pragma once
// The TLS half of an https download: a client session over a TCP socket the download owns
// and connects, verifying the server's certificate and host name. The download reaches it
// only through this interface, so that the code behind it (and OpenSSL) can live in a
// module loaded when the first https address is fetched (see TlsTransport.h).
//
// Every completion runs inside the socket's io_context::run(), as the socket's own do.
// Errors arrive as the TLS library's error codes: their message() is the text to report,
// and readEnd() tells which of them end the stream.

#include <boost/asio/buffer.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/system/error_code.hpp>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

namespace net {

struct TlsSettings {
  // The name (or address) the certificate must be issued for; a name is also sent as the
  // server name indication.
  std::string host;
  // Certificates trusted besides the system's store (PEM file; empty: none).
  std::filesystem::path extraTrustedCertificates;
};

class TlsChannel {
 public:
  using ErrorCode = boost::system::error_code;
  using HandshakeCompletion = std::function<void(const ErrorCode& error)>;
  using TransferCompletion = std::function<void(const ErrorCode& error, std::size_t length)>;

  // How a read that failed with an error left the stream.
  enum class ReadEnd {
    notAnEnd,   // any other failure
    closed,     // the peer ended the session (or the connection) in order
    truncated,  // the connection closed without the peer ending the session
  };

  virtual ~TlsChannel() = default;

  // The client handshake, verifying the peer; the socket must be connected.
  virtual void asyncHandshake(HandshakeCompletion done) = 0;
  // Some bytes of the session into / out of `buffer` (at most its size).
  virtual void asyncReadSome(boost::asio::mutable_buffer buffer, TransferCompletion done) = 0;
  virtual void asyncWriteSome(boost::asio::const_buffer buffer, TransferCompletion done) = 0;
  virtual ReadEnd readEnd(const ErrorCode& error) const = 0;
};

}  // namespace net
