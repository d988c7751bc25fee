#pragma once
// The https transport as a download reaches it: one table of entry points making TLS
// channels. The transport (boost::asio::ssl over OpenSSL) is a module beside the program,
// loaded the first time an https address is fetched, so that a program that only ever
// fetches over http never loads the TLS libraries. A program that links the transport
// itself (qv_net_tls: the updater, the tests) uses that one instead of the module.

#include "net/TlsChannel.h"

#include <boost/asio/ip/tcp.hpp>
#include <string>

namespace net {

// The module's file name beside the program, and the C function it exports that gives its
// table (const TlsTransport* (*)()).
inline constexpr char kTlsModuleName[] = "libqvtls.so";
inline constexpr char kTlsModuleEntry[] = "qvTlsTransport";
// Raised whenever the table or TlsChannel changes: a module of another version is refused.
inline constexpr int kTlsTransportVersion = 1;

struct TlsTransport {
  int version;
  // A channel over `socket`, which the caller connects and keeps alive (and in place) for
  // the channel's life. Null, with the TLS library's text in `error`, when the trusted
  // certificates cannot be set up.
  TlsChannel* (*newChannel)(boost::asio::ip::tcp::socket& socket, const TlsSettings& settings,
                            std::string& error) noexcept;
};

// The transport's own table; defined by the transport's code (module or linked).
const TlsTransport& tlsTransportEntries();

// The linked transport if the program has one, else the module's, loaded once. Null, with
// the reason in `error`, when the module is missing, does not load or is of another
// version; a later call tries again.
const TlsTransport* tlsTransport(std::string& error);

// Makes tlsTransport give `transport` without loading anything; run by a program that
// links the transport, before main.
void useLinkedTlsTransport(const TlsTransport* transport);

// The failure a download reports when the transport cannot be loaded, with the reason.
std::string tlsTransportLoadFailure(const std::string& reason);

}  // namespace net
