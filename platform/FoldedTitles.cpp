#include "platform/FoldedTitles.h"

#include "platform/CaseFold.h"
#include "platform/HugePages.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace platform {

std::string FoldedTitles::fold(std::string_view text) { return caseFolded(text); }

void FoldedTitles::clear() {
  m_text.clear();
  m_segmentEnd.clear();
  m_segmentTitle.clear();
  m_segmentOf.clear();
  m_unusedBytes = 0;
}

void FoldedTitles::assign(std::size_t count, const std::function<std::string_view(std::size_t)>& title,
                          const ThreadStarter& start, std::size_t mostParts) {
  // Below this many titles one thread is quick enough.
  constexpr std::size_t kPartSize = 100000;
  const std::size_t parts = std::clamp<std::size_t>(count / kPartSize, 1, std::max<std::size_t>(mostParts, 1));
  std::vector<FoldedTitles> folded(parts);
  const auto foldPart = [&](std::size_t part) {
    const std::size_t first = count * part / parts, last = count * (part + 1) / parts;
    FoldedTitles& into = folded[part];
    std::size_t bytes = 0;
    for (std::size_t i = first; i < last; ++i) bytes += title(i).size();
    if (part == 0) {
      // The first part becomes the whole, so that its titles are not copied again: room for
      // every title as long as these on average, and for the titles added and renamed later.
      const std::size_t estimate = last > first ? bytes / (last - first) * count + bytes : 0;
      into.reserve(count + count / 8, estimate + estimate / 8);
    } else {
      into.reserve(last - first, bytes + bytes / 8);
    }
    for (std::size_t i = first; i < last; ++i) into.append(title(i));
  };
  {
    // Joined before `folded` goes, also when a part fails.
    WorkerThreads helpers(start);
    for (std::size_t part = 1; part < parts; ++part) helpers.run([&foldPart, part] { foldPart(part); });
    foldPart(0);
    helpers.wait();
  }
  FoldedTitles& whole = folded.front();
  for (std::size_t part = 1; part < parts; ++part) {
    whole.appendInOrder(folded[part]);
    folded[part].clear();
    folded[part].m_text.shrink_to_fit();
  }
  // Room for the titles added and renamed later, so that the first of them move nothing
  // (also where the titles came out longer than the first part's estimate).
  std::string& text = whole.m_text;
  if (text.capacity() < text.size() + text.size() / 8 + count) text.reserve(text.size() + text.size() / 8 + count);
  *this = std::move(whole);
}

void FoldedTitles::appendInOrder(const FoldedTitles& part) {
  // The part holds its titles in order, one segment each.
  const std::size_t offset = m_text.size();
  m_text += part.m_text;
  for (std::size_t end : part.m_segmentEnd) {
    m_segmentTitle.push_back(static_cast<Index>(m_segmentOf.size()));
    m_segmentOf.push_back(static_cast<Index>(m_segmentEnd.size()));
    m_segmentEnd.push_back(end + offset);
  }
}

void FoldedTitles::reserve(std::size_t titles, std::size_t bytes) {
  m_segmentEnd.reserve(titles);
  m_segmentTitle.reserve(titles);
  m_segmentOf.reserve(titles);
  m_text.reserve(bytes + titles);
  adviseHugePagesFor(m_segmentEnd);
  adviseHugePagesFor(m_segmentTitle);
  adviseHugePagesFor(m_segmentOf);
  adviseHugePagesFor(m_text);
}

void FoldedTitles::append(std::string_view title) {
  m_segmentOf.push_back(0);
  appendSegment(m_segmentOf.size() - 1, title);
}

void FoldedTitles::replace(std::size_t index, std::string_view title) {
  const Index old = m_segmentOf[index];
  m_segmentTitle[old] = kUnused;
  m_unusedBytes += m_segmentEnd[old] + 1 - startOf(old);
  appendSegment(index, title);
  if (m_unusedBytes > m_text.size() - m_unusedBytes) compact(std::vector<char>(size(), 1));
}

void FoldedTitles::keep(const std::vector<char>& kept) { compact(kept); }

void FoldedTitles::appendSegment(std::size_t title, std::string_view text) {
  appendCaseFolded(m_text, text);
  m_segmentOf[title] = static_cast<Index>(m_segmentEnd.size());
  m_segmentEnd.push_back(m_text.size());
  m_segmentTitle.push_back(static_cast<Index>(title));
  m_text.push_back('\0');
}

void FoldedTitles::compact(const std::vector<char>& kept) {
  std::vector<Index> renumbered(size(), kUnused);
  Index titles = 0;
  for (std::size_t i = 0; i < size(); ++i)
    if (kept[i]) renumbered[i] = titles++;
  // The segments that stay move down in place, in the order they are in.
  std::size_t start = 0, written = 0, segments = 0;
  for (std::size_t segment = 0; segment < m_segmentEnd.size(); ++segment) {
    const std::size_t end = m_segmentEnd[segment];
    const Index title = m_segmentTitle[segment];
    if (title != kUnused && renumbered[title] != kUnused) {
      const std::size_t length = end + 1 - start;
      std::memmove(&m_text[written], &m_text[start], length);
      written += length;
      m_segmentEnd[segments] = written - 1;
      m_segmentTitle[segments] = renumbered[title];
      m_segmentOf[renumbered[title]] = static_cast<Index>(segments);
      ++segments;
    }
    start = end + 1;
  }
  m_text.resize(written);
  m_segmentEnd.resize(segments);
  m_segmentTitle.resize(segments);
  m_segmentOf.resize(titles);
  m_unusedBytes = 0;
}

std::string_view FoldedTitles::folded(std::size_t title) const {
  const std::size_t segment = m_segmentOf[title];
  return std::string_view(m_text.data() + startOf(segment), m_segmentEnd[segment] - startOf(segment));
}

std::vector<std::size_t> FoldedTitles::find(std::string_view query) const {
  const std::string wanted = fold(query);
  std::vector<std::size_t> found;
  if (wanted.find('\0') != std::string::npos) {
    // A zero byte would match across two titles: each title is looked at on its own.
    for (std::size_t i = 0; i < size(); ++i)
      if (folded(i).find(wanted) != std::string_view::npos) found.push_back(i);
    return found;
  }
  if (wanted.empty()) {
    found.resize(size());
    for (std::size_t i = 0; i < found.size(); ++i) found[i] = i;
    return found;
  }
  // One scan of the whole buffer; a hit names its segment, and the scan goes on after it.
  std::size_t from = 0;
  while (from < m_text.size()) {
    const void* hit = ::memmem(m_text.data() + from, m_text.size() - from, wanted.data(), wanted.size());
    if (!hit) break;
    const auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - m_text.data());
    const auto segment =
        static_cast<std::size_t>(std::upper_bound(m_segmentEnd.begin(), m_segmentEnd.end(), at) - m_segmentEnd.begin());
    if (m_segmentTitle[segment] != kUnused) found.push_back(m_segmentTitle[segment]);
    from = m_segmentEnd[segment] + 1;
  }
  // Renamed titles lie after the others in the buffer.
  if (!std::is_sorted(found.begin(), found.end())) std::sort(found.begin(), found.end());
  return found;
}

}  // namespace platform
