#pragma once
// The text pieces of an HTTP/1.0 exchange: the request that is sent, and the status
// line and the body length that are read back.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace net {

// The request target as it goes on the wire: blanks become "%20"; control bytes
// (CR and LF included), DEL and every byte of 0x80 or above become %XX, so no
// caller-supplied text can add a header or split the request. Nothing else is escaped.
std::string escapeRequestTarget(std::string_view path);

// The whole GET request. The Host header carries the host without a port.
std::string buildGetRequest(const std::string& host, std::string_view path);

// The status code of a status line given without its CRLF: a version starting "HTTP/",
// blanks, a decimal code, then the end or a blank and the reason. Nothing when the
// line has another form or holds a control byte other than a tab.
std::optional<unsigned> parseStatusCode(std::string_view statusLine);

// What a block of header lines (each ending in LF, with or without CR) says about the
// body's length. Every line is looked at, blank ones included.
struct AnnouncedLength {
  // False when a Content-Length value is not a plain decimal number, or two disagree:
  // the body's end cannot be trusted then.
  bool valid = true;
  std::optional<std::uint64_t> length;  // nothing when no line announces one
};
AnnouncedLength announcedContentLength(std::string_view headerBlock);

// The Content-Length of a header block when it is announced and valid; nothing otherwise.
std::optional<std::uint64_t> findContentLength(std::string_view headerBlock);

}  // namespace net
