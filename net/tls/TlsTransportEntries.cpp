// The transport's table of entry points, the same for the module and for a program that
// links the transport. Nothing may leave an entry as an exception: the program and the
// module do not share the library's exception types.

#include "net/TlsTransport.h"
#include "net/tls/VerifiedTlsChannel.h"

#include <exception>

namespace net {

namespace {

TlsChannel* newChannel(boost::asio::ip::tcp::socket& socket, const TlsSettings& settings, std::string& error) noexcept {
  try {
    return new VerifiedTlsChannel(socket, settings);
  } catch (const boost::system::system_error& failure) {
    error = failure.code().message();
  } catch (const std::exception& failure) {
    error = failure.what();
  } catch (...) {
    error = "The TLS library failed for an unknown reason.";
  }
  return nullptr;
}

const TlsTransport kEntries{kTlsTransportVersion, newChannel};

}  // namespace

const TlsTransport& tlsTransportEntries() { return kEntries; }

}  // namespace net
