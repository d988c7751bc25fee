#include "net/TlsTransport.h"

#include "platform/LibraryLoader.h"

namespace net {

namespace {

// The module stays loaded once opened: the channels it made and the work they left in an
// io_context live in its code.
platform::ModuleTable<TlsTransport>& transportTable() {
  static platform::ModuleTable<TlsTransport> table(kTlsModuleName, kTlsModuleEntry, kTlsTransportVersion);
  return table;
}

}  // namespace

const TlsTransport* tlsTransport(std::string& error) { return transportTable().get(error); }

void useLinkedTlsTransport(const TlsTransport* transport) { transportTable().useLinked(transport); }

std::string tlsTransportLoadFailure(const std::string& reason) {
  return "The https transport could not be loaded: " + reason;
}

}  // namespace net
