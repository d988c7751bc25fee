// The one symbol the https transport's module exports; the program finds it by name
// (net::kTlsModuleEntry) after loading the module.

#include "net/TlsTransport.h"

extern "C" __attribute__((visibility("default"))) const net::TlsTransport* qvTlsTransport() {
  return &net::tlsTransportEntries();
}
