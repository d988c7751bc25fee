#include "rfc/TextDecoding.h"

#include "platform/Utf8.h"

#include <cstdint>
#include <cstring>

namespace rfc {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The sequence a lead byte starts: its length, the payload of the lead, and the range
// its second byte must lie in (which rules out overlong forms, surrogates and values
// above U+10FFFF). Length 0 for a byte that starts no sequence.
struct Lead {
  int length = 0;
  char32_t value = 0;
  unsigned char secondLow = 0x80;
  unsigned char secondHigh = 0xBF;
};

Lead leadOf(unsigned char byte) {
  if (byte < 0x80) return {1, byte};
  if (byte >= 0xC2 && byte <= 0xDF) return {2, static_cast<char32_t>(byte & 0x1F)};
  if (byte == 0xE0) return {3, 0, 0xA0, 0xBF};
  if (byte == 0xED) return {3, 0x0D, 0x80, 0x9F};
  if (byte >= 0xE1 && byte <= 0xEF) return {3, static_cast<char32_t>(byte & 0x0F)};
  if (byte == 0xF0) return {4, 0, 0x90, 0xBF};
  if (byte == 0xF4) return {4, 0x04, 0x80, 0x8F};
  if (byte >= 0xF1 && byte <= 0xF3) return {4, static_cast<char32_t>(byte & 0x07)};
  return {};
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A run of ASCII bytes, copied eight at a time while all eight are ASCII (most RFCs are
// nothing else); returns where the run ends.
template <class Unit>
std::size_t copyAscii(const unsigned char* in, std::size_t size, std::size_t i, Unit*& out) {
  for (; i + 8 <= size; i += 8, out += 8) {
    std::uint64_t block = 0;
    std::memcpy(&block, in + i, 8);
    if ((block & 0x8080808080808080u) != 0) break;
    for (int k = 0; k < 8; ++k) out[k] = static_cast<Unit>(in[i + k]);
  }
  for (; i < size && in[i] < 0x80; ++i) *out++ = static_cast<Unit>(in[i]);
  return i;
}

void put(wchar_t*& out, char32_t value) { *out++ = static_cast<wchar_t>(value); }

void put(char16_t*& out, char32_t value) {
  if (value > 0xFFFF) {
    *out++ = static_cast<char16_t>(0xD800 + ((value - 0x10000) >> 10));
    *out++ = static_cast<char16_t>(0xDC00 + ((value - 0x10000) & 0x3FF));
  } else {
    *out++ = static_cast<char16_t>(value);
  }
}

// The one decoding loop, for either kind of unit; returns the end of what it wrote.
template <class Unit>
Unit* decode(std::string_view bytes, Unit* out) {
  while (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark) bytes.remove_prefix(kByteOrderMark.size());
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  std::size_t i = 0;
  while ((i = copyAscii(in, size, i, out)) < size) {
    const Lead lead = leadOf(in[i]);
    char32_t value = lead.value;
    int taken = 1;
    for (; taken < lead.length && i + taken < size; ++taken) {
      const unsigned char byte = in[i + taken];
      const unsigned char low = taken == 1 ? lead.secondLow : 0x80;
      const unsigned char high = taken == 1 ? lead.secondHigh : 0xBF;
      if (byte < low || byte > high) break;
      value = (value << 6) | (byte & 0x3F);
    }
    // A broken sequence resumes at the first byte that did not fit.
    put(out, taken == lead.length ? value : kReplacement);
    i += static_cast<std::size_t>(taken);
  }
  return out;
}

}  // namespace

void decodeUtf8(std::string_view bytes, std::wstring& text) {
  // Never more characters than bytes: written in place, then cut to what was written.
  text.resize(bytes.size());
  text.resize(static_cast<std::size_t>(decode(bytes, text.data()) - text.data()));
}

std::wstring decodeUtf8(std::string_view bytes) {
  std::wstring text;
  decodeUtf8(bytes, text);
  return text;
}

std::size_t decodeUtf8(std::string_view bytes, char16_t* out) {
  return static_cast<std::size_t>(decode(bytes, out) - out);
}

std::string encodeUtf8(std::wstring_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (const wchar_t ch : text) platform::appendUtf8(bytes, static_cast<char32_t>(ch));
  return bytes;
}

}  // namespace rfc
