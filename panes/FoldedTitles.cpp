/*
 * Keeps lower-cased copies of titles in one byte buffer and searches them by plain byte
 * comparison. m_text holds the folded bytes and m_end the position of the zero byte behind each
 * title, so the two must change together. Loading, adding and renaming fold through appendFolded,
 * and so does a query, which makes both sides comparable. The ends ascend, and find relies on that
 * to turn a byte position back into a title's index.
 */
#include "panes/FoldedTitles.h"

#include <QChar>

#include <algorithm>
#include <cstring>
#include <thread>
#include <utility>

namespace panes {

namespace {

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The code point of the UTF-8 sequence at text[at] and its length; length 0 when the bytes
// there are not a valid sequence.
std::pair<char32_t, std::size_t> decode(std::string_view text, std::size_t at) {
  const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  const std::size_t left = text.size() - at;
  // The length test comes first in each branch, so a sequence cut off by the end of the text is
  // never read past it.
  if ((lead & 0xE0) == 0xC0 && left >= 2 && isContinuation(byte(at + 1))) {
    const char32_t cp = (char32_t(lead & 0x1F) << 6) | (byte(at + 1) & 0x3F);
    // A value that would fit a shorter sequence is refused, here and below: C1 81 gives 0x41,
    // under 0x80, so the length is 0.
    return {cp, cp >= 0x80 ? 2 : 0};
  }
  if ((lead & 0xF0) == 0xE0 && left >= 3 && isContinuation(byte(at + 1)) && isContinuation(byte(at + 2))) {
    const char32_t cp = (char32_t(lead & 0x0F) << 12) | (char32_t(byte(at + 1) & 0x3F) << 6) | (byte(at + 2) & 0x3F);
    // The surrogate range D800 to DFFF is not valid in UTF-8 either.
    return {cp, cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF) ? 3 : 0};
  }
  if ((lead & 0xF8) == 0xF0 && left >= 4 && isContinuation(byte(at + 1)) && isContinuation(byte(at + 2)) &&
      isContinuation(byte(at + 3))) {
    const char32_t cp = (char32_t(lead & 0x07) << 18) | (char32_t(byte(at + 1) & 0x3F) << 12) |
                        (char32_t(byte(at + 2) & 0x3F) << 6) | (byte(at + 3) & 0x3F);
    return {cp, cp >= 0x10000 && cp <= 0x10FFFF ? 4 : 0};
  }
  return {0, 0};
}

// Writes the shortest UTF-8 form and returns the position behind it; 0xE4 becomes C3 A4. The
// caller provides the room.
char* encode(char32_t cp, char* out) {
  if (cp < 0x80) {
    *out++ = static_cast<char>(cp);
  } else if (cp < 0x800) {
    *out++ = static_cast<char>(0xC0 | (cp >> 6));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (cp >> 12));
    *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (cp >> 18));
    *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

// Appends the lower-cased text: each code point by the toolkit's case table, without
// converting the whole text to UTF-16 and back (a million titles are folded on every
// load). Bytes that are not valid UTF-8 are kept as they are.
void appendFolded(std::string& out, std::string_view text) {
  const std::size_t start = out.size();
  // A lower-case letter takes at most half as many bytes again as its capital.
  out.resize(start + text.size() + text.size() / 2 + 4);
  char* write = out.data() + start;
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      *write++ = static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte - 'A' + 'a' : byte);
      ++i;
      continue;
    }
    const auto [cp, length] = decode(text, i);
    // Only one byte is copied, so decoding starts again at the very next byte and a valid
    // character after a stray byte is still folded.
    if (length == 0) {
      *write++ = static_cast<char>(byte);
      ++i;
      continue;
    }
    const char32_t lower = QChar::toLower(cp);
    if (lower == cp) {
      for (std::size_t k = 0; k < length; ++k) *write++ = text[i + k];
    } else {
      write = encode(lower, write);
    }
    i += length;
  }
  // Cuts off the spare room reserved above; without this, unused bytes would count as part of the
  // title.
  out.resize(static_cast<std::size_t>(write - out.data()));
}

}  // namespace

std::string FoldedTitles::fold(std::string_view text) {
  std::string folded;
  appendFolded(folded, text);
  return folded;
}

void FoldedTitles::clear() {
  m_text.clear();
  m_end.clear();
}

void FoldedTitles::assign(std::size_t count, const std::function<std::string_view(std::size_t)>& title) {
  // Below this many titles one thread is quick enough.
  constexpr std::size_t kPartSize = 100000;
  constexpr std::size_t kMostParts = 4;
  // 99,999 or fewer titles give one part, 250,000 give two, and 400,000 or more give four.
  const std::size_t parts = std::clamp<std::size_t>(count / kPartSize, 1, kMostParts);
  std::vector<FoldedTitles> folded(parts);
  const auto foldPart = [&](std::size_t part) {
    // Neighbouring parts share their bounds, so no title is missed or folded twice: 250,000 titles
    // in two parts split at 125,000. Each thread writes only its own element of `folded`, whose
    // size is already fixed.
    const std::size_t first = count * part / parts, last = count * (part + 1) / parts;
    FoldedTitles& into = folded[part];
    std::size_t bytes = 0;
    for (std::size_t i = first; i < last; ++i) bytes += title(i).size();
    // title is called twice for each index, first to add up the sizes. The eighth on top leaves
    // room for letters that grow when folded.
    into.reserve(last - first, bytes + bytes / 8);
    for (std::size_t i = first; i < last; ++i) into.append(title(i));
  };
  std::vector<std::thread> helpers;
  for (std::size_t part = 1; part < parts; ++part) helpers.emplace_back(foldPart, part);
  foldPart(0);
  for (std::thread& helper : helpers) helper.join();
  *this = std::move(folded[0]);
  // Parts are joined in index order, and their ends, counted from their own start, move by the
  // bytes already in the buffer.
  for (std::size_t part = 1; part < parts; ++part) {
    const std::size_t offset = m_text.size();
    m_text += folded[part].m_text;
    for (std::size_t end : folded[part].m_end) m_end.push_back(end + offset);
  }
}

void FoldedTitles::reserve(std::size_t titles, std::size_t bytes) {
  m_end.reserve(titles);
  // One more byte for each title's closing zero.
  m_text.reserve(bytes + titles);
}

void FoldedTitles::append(std::string_view title) {
  appendFolded(m_text, title);
  m_end.push_back(m_text.size());
  m_text.push_back('\0');
}

void FoldedTitles::replace(std::size_t index, std::string_view title) {
  const std::string folded = fold(title);
  const std::size_t start = startOf(index);
  const std::size_t length = m_end[index] - start;
  m_text.replace(start, length, folded);
  const std::ptrdiff_t shift = static_cast<std::ptrdiff_t>(folded.size()) - static_cast<std::ptrdiff_t>(length);
  // The renamed title's own end moves as well as the later ones. With "ab" and "c" the ends are 2
  // and 4; replacing the first by "xyz" shifts both by 1, to 3 and 5.
  for (std::size_t i = index; i < m_end.size(); ++i) m_end[i] = static_cast<std::size_t>(m_end[i] + shift);
}

// Compacts both arrays in place; `kept` needs a flag for each title.
void FoldedTitles::keep(const std::vector<char>& kept) {
  std::size_t written = 0, count = 0;
  for (std::size_t i = 0; i < m_end.size(); ++i) {
    if (!kept[i]) continue;
    // The end before title i is still the old one: m_end[i - 1] has been rewritten only if all
    // titles so far were kept, and then its value is unchanged.
    const std::size_t start = startOf(i);
    const std::size_t length = m_end[i] + 1 - start;
    // Source and target may overlap, hence memmove; the length includes the zero byte.
    std::memmove(&m_text[written], &m_text[start], length);
    written += length;
    m_end[count++] = written - 1;
  }
  m_text.resize(written);
  m_end.resize(count);
}

std::vector<std::size_t> FoldedTitles::find(std::string_view query) const {
  const std::string wanted = fold(query);
  std::vector<std::size_t> found;
  if (wanted.find('\0') != std::string::npos) {
    // A zero byte would match across two titles: each title is looked at on its own.
    for (std::size_t i = 0; i < m_end.size(); ++i) {
      const std::string_view title(m_text.data() + startOf(i), m_end[i] - startOf(i));
      if (title.find(wanted) != std::string_view::npos) found.push_back(i);
    }
    return found;
  }
  // An empty query matches each title, and the scan below needs at least one byte to look for.
  if (wanted.empty()) {
    found.resize(m_end.size());
    for (std::size_t i = 0; i < found.size(); ++i) found[i] = i;
    return found;
  }
  // One scan of the whole buffer; a hit names its title, and the scan goes on after it.
  std::size_t from = 0;
  while (from < m_text.size()) {
    const void* hit = ::memmem(m_text.data() + from, m_text.size() - from, wanted.data(), wanted.size());
    if (!hit) break;
    const auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - m_text.data());
    // The first end beyond the hit belongs to its title: with "ab" and "c" the ends are 2 and 4,
    // so a hit at 3 gives index 1.
    const std::size_t index =
        static_cast<std::size_t>(std::upper_bound(m_end.begin(), m_end.end(), at) - m_end.begin());
    found.push_back(index);
    // Going on behind the title's zero byte lists a title once however often it matches, and keeps
    // the result ascending.
    from = m_end[index] + 1;
  }
  return found;
}

}  // namespace panes
