#pragma once
// Splits a download address into the pieces the HTTP client needs.

#include <optional>
#include <string>

namespace net {

struct UrlParts {
  std::string scheme;  // "http" or "https", lower case
  std::string host;    // without brackets or port
  std::string port;    // decimal text; 80 or 443 when the address names none
  std::string object;  // path and query as written (starts with '/'); escaping is the client's job
};

// Only http and https addresses with a usable host and a port in 1..65535 split;
// anything else (other schemes, empty host, blanks or control bytes in the host,
// a malformed or out-of-range port) gives nothing, because no download could succeed.
std::optional<UrlParts> splitUrl(const std::string& address);

}  // namespace net
