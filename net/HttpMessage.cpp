/*
 * Builds the request text and parses the two parts of a response head that the download depends
 * on, the status code and the body length. The parsers work on views of the caller's text and
 * report bad input in their result instead of throwing. Header names match without regard to ASCII
 * case.
 */
#include "net/HttpMessage.h"

#include "platform/AsciiText.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace net {

namespace {

bool needsPercentEncoding(unsigned char c) { return c <= 0x20 || c >= 0x7F; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

}  // namespace

// Encodes blanks, control characters and bytes from 0x7F up, so a CR or LF in the path cannot end
// the request line. "/a b" becomes "/a%20b"; a percent sign passes unchanged, so an encoded path
// is not encoded twice.
std::string escapeRequestTarget(std::string_view path) {
  static const char hexDigits[] = "0123456789ABCDEF";
  std::string target;
  target.reserve(path.size());
  for (const char ch : path) {
    const auto c = static_cast<unsigned char>(ch);
    if (needsPercentEncoding(c)) {
      target += '%';
      target += hexDigits[c >> 4];
      target += hexDigits[c & 0x0F];
    } else {
      target += ch;
    }
  }
  return target;
}

std::string buildGetRequest(const std::string& host, std::string_view path) {
  return "GET " + escapeRequestTarget(path) + " HTTP/1.0\r\n" + "Host: " + host + "\r\n" + "Accept: */*\r\n" +
         "Connection: close\r\n\r\n";
}

std::optional<unsigned> parseStatusCode(std::string_view statusLine) {
  const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
  for (const char ch : statusLine) {
    const auto c = static_cast<unsigned char>(ch);
    if ((c < 0x20 && c != '\t') || c == 0x7F) return std::nullopt;
  }
  const auto versionEnd = std::find_if(statusLine.begin(), statusLine.end(), isBlank);
  if (std::string_view(statusLine.data(), static_cast<std::size_t>(versionEnd - statusLine.begin())).substr(0, 5) !=
      "HTTP/")
    return std::nullopt;
  const auto codeBegin = std::find_if_not(versionEnd, statusLine.end(), isBlank);
  // No blank after the version means that there is no code.
  if (codeBegin == versionEnd) return std::nullopt;
  unsigned code = 0;
  const char* const last = statusLine.data() + statusLine.size();
  const char* const first = statusLine.data() + (codeBegin - statusLine.begin());
  const auto [codeEnd, error] = std::from_chars(first, last, code);
  if (error != std::errc() || codeEnd == first) return std::nullopt;
  // "200 OK" and a bare "200" pass, "200x" does not.
  if (codeEnd != last && !isBlank(*codeEnd)) return std::nullopt;
  return code;
}

AnnouncedLength announcedContentLength(std::string_view headerBlock) {
  AnnouncedLength announced;
  while (!headerBlock.empty()) {
    const auto lineEnd = headerBlock.find('\n');
    const std::string_view line = headerBlock.substr(0, lineEnd);
    // A last line without a line feed is taken whole, which ends the loop.
    headerBlock.remove_prefix(lineEnd == std::string_view::npos ? headerBlock.size() : lineEnd + 1);
    const auto colon = line.find(':');
    if (colon == std::string_view::npos ||
        !platform::equalsIgnoringAsciiCase(trimmed(line.substr(0, colon)), "content-length"))
      continue;
    const std::string_view value = trimmed(line.substr(colon + 1));
    std::uint64_t length = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
    // The whole value must be one number that fits 64 bits, so "10, 10" and "+5" are invalid.
    // Repeated headers must agree: 10 twice gives 10, 10 and then 12 is invalid.
    if (value.empty() || error != std::errc() || end != value.data() + value.size() ||
        (announced.length && *announced.length != length)) {
      announced.valid = false;
      announced.length.reset();
      return announced;
    }
    announced.length = length;
  }
  return announced;
}

// An invalid length and a missing one both come back empty here.
std::optional<std::uint64_t> findContentLength(std::string_view headerBlock) {
  const AnnouncedLength announced = announcedContentLength(headerBlock);
  return announced.valid ? announced.length : std::nullopt;
}

}  // namespace net
