#pragma once
// The TLS channel of an https download: boost::asio::ssl over OpenSSL on the download's own
// socket, trusting the system's certificate store (and any extra certificates) and
// checking that the certificate names the host.

#include "net/TlsChannel.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>

namespace net {

class VerifiedTlsChannel final : public TlsChannel {
 public:
  // Throws boost::system::system_error when the trusted certificates cannot be set up.
  VerifiedTlsChannel(boost::asio::ip::tcp::socket& socket, const TlsSettings& settings);

  void asyncHandshake(HandshakeCompletion done) override;
  void asyncReadSome(boost::asio::mutable_buffer buffer, TransferCompletion done) override;
  void asyncWriteSome(boost::asio::const_buffer buffer, TransferCompletion done) override;
  ReadEnd readEnd(const ErrorCode& error) const override;

 private:
  boost::asio::ssl::context m_context;
  boost::asio::ssl::stream<boost::asio::ip::tcp::socket&> m_stream;
};

}  // namespace net
