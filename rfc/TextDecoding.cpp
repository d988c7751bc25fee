#include "rfc/TextDecoding.h"

#include "platform/AtomicFile.h"
#include "platform/HugePages.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// A run of ASCII bytes, copied sixteen (or eight) at a time while all of them are ASCII
// (most RFCs are nothing else); returns where the run ends.
template <class Unit>
std::size_t copyAscii(const unsigned char* in, std::size_t size, std::size_t i, Unit*& out) {
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= size; i += 16, out += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    if (_mm_movemask_epi8(block) != 0) break;
    const __m128i low = _mm_unpacklo_epi8(block, zero);
    const __m128i high = _mm_unpackhi_epi8(block, zero);
    if constexpr (sizeof(Unit) == 2) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), low);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), high);
    } else {
      static_assert(sizeof(Unit) == 4, "UTF-16 units or code points");
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(low, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4), _mm_unpackhi_epi16(low, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpacklo_epi16(high, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 12), _mm_unpackhi_epi16(high, zero));
    }
  }
#endif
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

std::string_view withoutByteOrderMarks(std::string_view bytes) {
  while (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark) bytes.remove_prefix(kByteOrderMark.size());
  return bytes;
}

// The one decoding loop, for either kind of unit; returns the end of what it wrote.
template <class Unit>
Unit* decodeUnits(std::string_view bytes, Unit* out) {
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

// Makes the pages of [data, data + bytes) present in one call where the system can, as
// huge pages where it has them: a text of many megabytes would otherwise take a page
// fault for each 4 KiB it is written, which costs more than the decoding (on a virtual
// machine, many times more). Only advice: nothing changes when refused.
void prefault(void* data, std::size_t bytes) {
#if defined(MADV_POPULATE_WRITE)
  constexpr std::size_t kWorthIt = std::size_t{2} << 20;
  if (bytes >= kWorthIt) platform::adviseHugePages(data, bytes);
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto begin = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(page - 1);
  if (bytes >= kWorthIt && end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
  (void)data;
  (void)bytes;
#endif
}

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Whether decoding [0, at) and [at, size) apart gives what decoding the whole gives: a
// sequence only ever takes continuation bytes, and one that starts before `at` takes
// none from `at` on when the byte there is none, or when the three before it are all
// continuation bytes (its lead, if any, lies before them and has taken all it can).
bool isSafeSplit(std::string_view bytes, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  if (at == 0 || at >= bytes.size() || !isContinuation(byte(at))) return true;
  return at >= 3 && isContinuation(byte(at - 1)) && isContinuation(byte(at - 2)) && isContinuation(byte(at - 3));
}

// The end of the bytes whose decoding no later byte can change: before a sequence at the
// end that could still take more bytes. Such a sequence has begun within the last three
// bytes (a lead before them has taken all it can), and only continuation bytes stand
// after its lead.
std::size_t settledEnd(std::string_view bytes) {
  const std::size_t size = bytes.size();
  for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
    const auto byte = static_cast<unsigned char>(bytes[size - back]);
    if (!isContinuation(byte)) return static_cast<std::size_t>(leadOf(byte).length) > back ? size - back : size;
  }
  return size;
}

}  // namespace

std::size_t Utf8Decoder::decode(std::string_view block, char16_t* out) {
  std::size_t written = 0;
  // A held sequence is completed (or found broken) a byte at a time: at most a few bytes.
  while (m_heldLength > 0 && !block.empty()) {
    m_held[m_heldLength++] = block.front();
    block.remove_prefix(1);
    const std::string_view held(m_held, m_heldLength);
    const Step done = step(held, out + written, false);
    written += done.written;
    hold(held.substr(done.taken));
  }
  if (block.empty()) return written;
  const Step done = step(block, out + written, false);
  hold(block.substr(done.taken));
  return written + done.written;
}

std::size_t Utf8Decoder::finish(char16_t* out) {
  const std::size_t written = step(std::string_view(m_held, m_heldLength), out, true).written;
  m_heldLength = 0;
  return written;
}

Utf8Decoder::Step Utf8Decoder::step(std::string_view bytes, char16_t* out, bool last) {
  std::size_t begin = 0;
  if (m_atStart)
    while (bytes.substr(begin, kByteOrderMark.size()) == kByteOrderMark) begin += kByteOrderMark.size();
  // A mark is a whole sequence, so a cut never falls inside the marks just dropped.
  const std::size_t end = std::max(begin, last ? bytes.size() : settledEnd(bytes));
  if (end > begin) m_atStart = false;
  const auto written = static_cast<std::size_t>(decodeUnits(bytes.substr(begin, end - begin), out) - out);
  return {end, written};
}

void Utf8Decoder::hold(std::string_view bytes) {
  // memmove: the bytes may be the held ones themselves, moved to the front.
  std::memmove(m_held, bytes.data(), bytes.size());
  m_heldLength = bytes.size();
}

std::optional<std::size_t> decodeUtf8File(const std::filesystem::path& path, const Utf16Room& room,
                                          std::error_code& ec) {
  std::error_code sizeUnknown;
  const std::uintmax_t size = std::filesystem::file_size(path, sizeUnknown);
  if (!sizeUnknown && size > 0)
    prefault(room(static_cast<std::size_t>(size)), static_cast<std::size_t>(size) * sizeof(char16_t));
  Utf8Decoder decoder;
  std::size_t written = 0;
  const bool read = platform::readFileBlocks(
      path,
      [&](std::string_view block) {
        char16_t* const text = room(written + decoder.pending() + block.size());
        written += decoder.decode(block, text + written);
        return true;
      },
      ec);
  if (!read) return std::nullopt;
  if (decoder.pending() > 0) written += decoder.finish(room(written + decoder.pending()) + written);
  return written;
}

void decodeUtf8(std::string_view bytes, std::wstring& text) {
  // Decoded a slice at a time into a small buffer and appended, so the text is written
  // once: sized up front, it would first be filled with zeros.
  constexpr std::size_t kSlice = 4096;
  bytes = withoutByteOrderMarks(bytes);
  text.clear();
  text.reserve(bytes.size());
  prefault(text.data(), bytes.size() * sizeof(wchar_t));
  wchar_t slice[kSlice];
  while (!bytes.empty()) {
    std::size_t length = std::min(kSlice, bytes.size());
    while (!isSafeSplit(bytes, length)) --length;
    text.append(slice, static_cast<std::size_t>(decodeUnits(bytes.substr(0, length), slice) - slice));
    bytes.remove_prefix(length);
  }
}

std::wstring decodeUtf8(std::string_view bytes) {
  std::wstring text;
  decodeUtf8(bytes, text);
  return text;
}

std::size_t decodeUtf8(std::string_view bytes, char16_t* out) {
  bytes = withoutByteOrderMarks(bytes);
  prefault(out, bytes.size() * sizeof(char16_t));
  return static_cast<std::size_t>(decodeUnits(bytes, out) - out);
}

std::string encodeUtf8(std::wstring_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (const wchar_t ch : text) platform::appendUtf8(bytes, static_cast<char32_t>(ch));
  return bytes;
}

}  // namespace rfc
