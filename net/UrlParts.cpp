/*
 * Cuts an address at "://", then at the first '/' or '?', and splits the piece between into host
 * and optional port. The scheme is settled first because it later picks the default port. Each
 * check that fails ends the split with nothing, so a caller never gets half-filled parts.
 */
#include "net/UrlParts.h"

#include "platform/AsciiText.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace net {

namespace {

// '@' refuses user information such as "user@host". '#' gets this far when a fragment directly
// follows the host, since the authority ends only at '/' or '?'. Taking unsigned char keeps bytes
// of 0x80 and above from comparing as negative, so they pass.
bool isUsableHost(const std::string& host) {
  if (host.empty()) return false;
  return std::none_of(host.begin(), host.end(), [](unsigned char c) {
    return c <= 0x20 || c == 0x7F || c == '/' || c == '@' || c == '?' || c == '#';
  });
}

std::optional<std::string> parsePort(const std::string& text) {
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
    return std::nullopt;
  unsigned long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A number too large for unsigned long arrives here as an error, not as a wrapped value.
  if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > 65535) return std::nullopt;
  // Written back from the number, so leading zeros go: "0080" gives "80".
  return std::to_string(value);
}

}  // namespace

std::optional<UrlParts> splitUrl(const std::string& address) {
  const auto schemeEnd = address.find("://");
  if (schemeEnd == std::string::npos) return std::nullopt;
  UrlParts parts;
  parts.scheme = platform::asciiLower(address.substr(0, schemeEnd));
  if (parts.scheme != "http" && parts.scheme != "https") return std::nullopt;

  const auto authorityStart = schemeEnd + 3;
  const auto objectStart = address.find_first_of("/?", authorityStart);
  // Without an object, the count is computed from npos and stays huge; substr cuts it at the end
  // of the address.
  const std::string authority = address.substr(authorityStart, objectStart - authorityStart);
  parts.object = objectStart == std::string::npos ? "/" : address.substr(objectStart);
  if (parts.object.front() == '?') parts.object.insert(0, "/");

  std::string host = authority;
  std::string portText;
  if (!authority.empty() && authority.front() == '[') {  // [v6 address] with an optional port
    const auto close = authority.find(']');
    if (close == std::string::npos) return std::nullopt;
    host = authority.substr(1, close - 1);
    const std::string rest = authority.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return std::nullopt;
      portText = rest.substr(1);
      // A colon with nothing after it is refused here, because an empty portText below means that
      // no port was named.
      if (portText.empty()) return std::nullopt;
    }
  } else if (const auto colon = authority.rfind(':'); colon != std::string::npos) {
    host = authority.substr(0, colon);
    portText = authority.substr(colon + 1);
    if (portText.empty()) return std::nullopt;
  }
  if (!isUsableHost(host)) return std::nullopt;
  parts.host = host;

  if (portText.empty()) {
    parts.port = parts.scheme == "https" ? "443" : "80";
  } else {
    const auto port = parsePort(portText);
    if (!port) return std::nullopt;
    parts.port = *port;
  }
  return parts;
}

}  // namespace net
