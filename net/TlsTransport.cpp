#include "net/TlsTransport.h"

#include "platform/LibraryLoader.h"

#include <mutex>

namespace net {

namespace {

struct TransportSlot {
  std::mutex mutex;
  const TlsTransport* transport = nullptr;  // linked, or loaded from the module
};

TransportSlot& transportSlot() {
  static TransportSlot slot;
  return slot;
}

}  // namespace

const TlsTransport* tlsTransport(std::string& error) {
  TransportSlot& slot = transportSlot();
  std::lock_guard<std::mutex> lock(slot.mutex);
  error.clear();
  // The module stays loaded once opened: the channels it made and the work they left in
  // an io_context live in its code.
  if (!slot.transport)
    slot.transport = platform::loadModuleTableBesideProgram<TlsTransport>(kTlsModuleName, kTlsModuleEntry,
                                                                          kTlsTransportVersion, error);
  return slot.transport;
}

void useLinkedTlsTransport(const TlsTransport* transport) {
  TransportSlot& slot = transportSlot();
  std::lock_guard<std::mutex> lock(slot.mutex);
  slot.transport = transport;
}

std::string tlsTransportLoadFailure(const std::string& reason) {
  return "The https transport could not be loaded: " + reason;
}

}  // namespace net
