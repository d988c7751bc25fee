/*
 * Sets up certificate checking once in the constructor, then passes handshake, reads and writes on
 * to one Asio SSL stream. The stream borrows the caller's socket and is built from the context, so
 * the context must be the earlier member.
 */
#include "net/tls/VerifiedTlsChannel.h"

#include <openssl/ssl.h>

namespace net {

namespace asio = boost::asio;

namespace {

// The error_code overload makes a host name an ordinary false instead of an exception.
bool isAddressLiteral(const std::string& host) {
  boost::system::error_code error;
  asio::ip::make_address(host, error);
  return !error;
}

}  // namespace

VerifiedTlsChannel::VerifiedTlsChannel(asio::ip::tcp::socket& socket, const TlsSettings& settings)
    : m_context(asio::ssl::context::tls_client), m_stream(socket, m_context) {
  m_context.set_default_verify_paths();
  if (!settings.extraTrustedCertificates.empty())
    m_context.load_verify_file(settings.extraTrustedCertificates.string());
  // Without this a client handshake would succeed even with a certificate that fails verification.
  m_stream.set_verify_mode(asio::ssl::verify_peer);
  // Trust in the chain alone would accept a valid certificate issued for another host.
  m_stream.set_verify_callback(asio::ssl::host_name_verification(settings.host));
  // Must be set before the handshake, whose first message carries it; the extension takes names
  // only, not addresses.
  if (!isAddressLiteral(settings.host)) SSL_set_tlsext_host_name(m_stream.native_handle(), settings.host.c_str());
}

void VerifiedTlsChannel::asyncHandshake(HandshakeCompletion done) {
  m_stream.async_handshake(asio::ssl::stream_base::client,
                           [done = std::move(done)](const ErrorCode& error) { done(error); });
}

void VerifiedTlsChannel::asyncReadSome(asio::mutable_buffer buffer, TransferCompletion done) {
  m_stream.async_read_some(
      buffer, [done = std::move(done)](const ErrorCode& error, std::size_t length) { done(error, length); });
}

void VerifiedTlsChannel::asyncWriteSome(asio::const_buffer buffer, TransferCompletion done) {
  m_stream.async_write_some(
      buffer, [done = std::move(done)](const ErrorCode& error, std::size_t length) { done(error, length); });
}

TlsChannel::ReadEnd VerifiedTlsChannel::readEnd(const ErrorCode& error) const {
  // Compared here: the error categories are this code's own.
  if (error == asio::error::eof) return ReadEnd::closed;
  // Kept apart from an orderly close because bytes may be missing from the end.
  if (error == asio::ssl::error::stream_truncated) return ReadEnd::truncated;
  return ReadEnd::notAnEnd;
}

}  // namespace net
