#pragma once
// The text pieces of an HTTP/1.0 exchange: the request that is sent and the one
// header that is read back.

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

// The Content-Length announced in a block of header lines (name matched without
// regard to case, decimal value); nothing when absent or not a plain number.
std::optional<std::uint64_t> findContentLength(std::string_view headerBlock);

}  // namespace net
