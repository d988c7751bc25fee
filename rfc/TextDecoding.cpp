#include "rfc/TextDecoding.h"

#include "platform/Utf8.h"

namespace rfc {

namespace {

constexpr wchar_t kReplacement = 0xFFFD;

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Length and first-byte payload of the sequence a lead byte starts; 0 for a byte
// that cannot start one.
int sequenceLength(unsigned char lead, char32_t& value) {
  if (lead < 0x80) {
    value = lead;
    return 1;
  }
  if (lead >= 0xC2 && lead <= 0xDF) {
    value = lead & 0x1F;
    return 2;
  }
  if (lead >= 0xE0 && lead <= 0xEF) {
    value = lead & 0x0F;
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    value = lead & 0x07;
    return 4;
  }
  return 0;
}

bool isWellFormed(char32_t value, int length) {
  static const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  return value >= smallest[length] && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF);
}

}  // namespace

std::wstring decodeUtf8(std::string_view bytes) {
  std::wstring text;
  text.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    char32_t value = 0;
    const int length = sequenceLength(static_cast<unsigned char>(bytes[i]), value);
    int taken = 1;
    while (length > 1 && taken < length && i + taken < bytes.size() &&
           isContinuation(static_cast<unsigned char>(bytes[i + taken]))) {
      value = (value << 6) | (static_cast<unsigned char>(bytes[i + taken]) & 0x3F);
      ++taken;
    }
    if (length == 0 || taken != length || !isWellFormed(value, length)) {
      text += kReplacement;
      i += length == 0 ? 1 : taken;  // resynchronise at the first byte that broke the sequence
      continue;
    }
    text += static_cast<wchar_t>(value);
    i += length;
  }
  return text;
}

std::string encodeUtf8(std::wstring_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (const wchar_t ch : text) platform::appendUtf8(bytes, static_cast<char32_t>(ch));
  return bytes;
}

}  // namespace rfc
