// A program that links the https transport (the updater, the tests) uses it in place of
// the module. The linker would drop this unreferenced object from the static library, so
// qv_net_tls asks every program linking it to keep this symbol.

#include "net/TlsTransport.h"

extern "C" {
extern const bool qvTlsTransportLinked;
const bool qvTlsTransportLinked = (net::useLinkedTlsTransport(&net::tlsTransportEntries()), true);
}
