#pragma once
// The titles of a tree, lower-cased once as they are loaded, added or renamed, so that a
// Find compares bytes instead of converting every title again. The folded texts lie end to
// end in one buffer (a zero byte after each), in the order of the titles they stand for.
//
// Folding lower-cases each character by the toolkit's case table (QChar::toLower); a title
// matches when its folded UTF-8 contains the folded query.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace panes {

class FoldedTitles {
 public:
  // The lower-cased form of a UTF-8 text.
  static std::string fold(std::string_view text);

  void clear();
  // Folds `count` titles anew, title(i) giving the i-th; a large number is folded in parts
  // side by side. title must be safe to call from several threads at once.
  void assign(std::size_t count, const std::function<std::string_view(std::size_t)>& title);
  void reserve(std::size_t titles, std::size_t bytes);
  void append(std::string_view title);
  // Folds a title anew (a rename).
  void replace(std::size_t index, std::string_view title);
  // Keeps the titles whose flag is set, in their order.
  void keep(const std::vector<char>& kept);
  std::size_t size() const { return m_end.size(); }

  // The indexes of the titles that contain the query (not folded yet), ascending.
  std::vector<std::size_t> find(std::string_view query) const;

 private:
  std::size_t startOf(std::size_t index) const { return index == 0 ? 0 : m_end[index - 1] + 1; }
  std::string m_text;
  std::vector<std::size_t> m_end;  // where each folded title ends (its zero byte)
};

}  // namespace panes
