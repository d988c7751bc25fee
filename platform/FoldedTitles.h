#pragma once
// The titles of a tree, case-folded once as they are loaded, added or renamed
// (platform/CaseFold), so that a Find compares bytes instead of folding every title again.
// A title matches when its folded text contains the folded query.
//
// The folded texts lie in one buffer, each followed by a zero byte. A rename appends the
// title's new text and leaves its old bytes unused, so that it costs that title alone; when
// the unused bytes outweigh the used ones, the buffer is compacted (a pass over all titles,
// once in so many renames). Titles are numbered 0 to size() - 1, in the order they were
// added; the buffer may hold them in another order.

#include "platform/WorkerThreads.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class FoldedTitles {
 public:
  // The folded form of a UTF-8 text.
  static std::string fold(std::string_view text);

  void clear();
  static constexpr std::size_t kMostParts = 4;
  // Folds `count` titles anew, title(i) giving the i-th; a large number is folded in up to
  // `mostParts` parts side by side, on the threads `start` gives (a part that gets none is
  // folded on the calling thread). title must be safe to call from several threads at once.
  // Throws what the folding throws on any thread (std::bad_alloc, or what title throws), the
  // titles then unchanged.
  void assign(std::size_t count, const std::function<std::string_view(std::size_t)>& title,
              const ThreadStarter& start = startThread, std::size_t mostParts = kMostParts);
  void reserve(std::size_t titles, std::size_t bytes);
  void append(std::string_view title);
  // Folds a title anew (a rename).
  void replace(std::size_t index, std::string_view title);
  // Keeps the titles whose flag is set, in their order, numbered anew from 0.
  void keep(const std::vector<char>& kept);
  std::size_t size() const { return m_segmentOf.size(); }

  // The indexes of the titles that contain the query (not folded yet), ascending.
  std::vector<std::size_t> find(std::string_view query) const;

 private:
  // A segment is the stretch of the buffer that holds one folded text and its zero byte.
  // Indexes of titles and segments are 32 bits: the tree numbers its nodes with an int, and
  // compaction keeps the segments below twice the titles.
  using Index = std::uint32_t;
  static constexpr Index kUnused = UINT32_MAX;  // a segment whose title was renamed since

  std::size_t startOf(std::size_t segment) const { return segment == 0 ? 0 : m_segmentEnd[segment - 1] + 1; }
  std::string_view folded(std::size_t title) const;
  void appendSegment(std::size_t title, std::string_view text);
  // Appends the titles of another that holds them in order and was never renamed in.
  void appendInOrder(const FoldedTitles& part);
  // Drops the unused segments and those of the titles not kept, and numbers the titles anew.
  void compact(const std::vector<char>& kept);

  std::string m_text;
  std::vector<std::size_t> m_segmentEnd;  // per segment, in buffer order: where its zero byte is
  std::vector<Index> m_segmentTitle;      // per segment: its title, or kUnused
  std::vector<Index> m_segmentOf;         // per title: its segment
  std::size_t m_unusedBytes = 0;          // the bytes of the kUnused segments
};

}  // namespace platform
