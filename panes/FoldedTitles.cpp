#include "panes/FoldedTitles.h"

#include <QString>

#include <algorithm>
#include <cstring>

namespace panes {

std::string FoldedTitles::fold(std::string_view text) {
  std::string folded(text);
  bool ascii = true;
  for (char& c : folded) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (ascii) return folded;
  const QByteArray lower = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toLower().toUtf8();
  return std::string(lower.constData(), static_cast<std::size_t>(lower.size()));
}

void FoldedTitles::clear() {
  m_text.clear();
  m_end.clear();
}

void FoldedTitles::reserve(std::size_t titles, std::size_t bytes) {
  m_end.reserve(titles);
  m_text.reserve(bytes + titles);
}

void FoldedTitles::append(std::string_view title) {
  m_text += fold(title);
  m_end.push_back(m_text.size());
  m_text.push_back('\0');
}

void FoldedTitles::replace(std::size_t index, std::string_view title) {
  const std::string folded = fold(title);
  const std::size_t start = startOf(index);
  const std::size_t length = m_end[index] - start;
  m_text.replace(start, length, folded);
  const std::ptrdiff_t shift = static_cast<std::ptrdiff_t>(folded.size()) - static_cast<std::ptrdiff_t>(length);
  for (std::size_t i = index; i < m_end.size(); ++i) m_end[i] = static_cast<std::size_t>(m_end[i] + shift);
}

void FoldedTitles::keep(const std::vector<char>& kept) {
  std::size_t written = 0, count = 0;
  for (std::size_t i = 0; i < m_end.size(); ++i) {
    if (!kept[i]) continue;
    const std::size_t start = startOf(i);
    const std::size_t length = m_end[i] + 1 - start;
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
    const std::size_t index =
        static_cast<std::size_t>(std::upper_bound(m_end.begin(), m_end.end(), at) - m_end.begin());
    found.push_back(index);
    from = m_end[index] + 1;
  }
  return found;
}

}  // namespace panes
