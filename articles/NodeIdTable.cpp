#include "articles/NodeIdTable.h"

namespace articles {

void NodeIdTable::clear(std::size_t denseSize) {
  // Room for the ids a user adds next: the first of them does not move the table.
  m_dense.reserve(denseSize + denseSize / 8 + 1024);
  m_dense.assign(denseSize, kNone);
  m_sparse.clear();
}

int NodeIdTable::find(int id) const {
  if (id >= 0 && static_cast<std::size_t>(id) < m_dense.size()) return m_dense[static_cast<std::size_t>(id)];
  if (m_sparse.empty()) return kNone;
  const auto found = m_sparse.find(id);
  return found == m_sparse.end() ? kNone : found->second;
}

void NodeIdTable::growDenseTo(std::size_t size) {
  m_dense.resize(size, kNone);
  // The flat table takes over what the hash held in its new range.
  for (auto entry = m_sparse.begin(); entry != m_sparse.end();) {
    if (entry->first >= 0 && static_cast<std::size_t>(entry->first) < size) {
      m_dense[static_cast<std::size_t>(entry->first)] = entry->second;
      entry = m_sparse.erase(entry);
    } else {
      ++entry;
    }
  }
}

void NodeIdTable::set(int id, int value) {
  const auto at = static_cast<std::size_t>(id);
  // New ids follow the highest: an id just above the flat table grows it, a little at a
  // time (the vector's own growth keeps that cheap).
  if (id >= 0 && at >= m_dense.size() && at < 2 * m_dense.size() + 1024) growDenseTo(at + 1024);
  if (id >= 0 && at < m_dense.size()) {
    m_dense[at] = value;
  } else if (value == kNone) {
    m_sparse.erase(id);
  } else {
    m_sparse[id] = value;
  }
}

}  // namespace articles
