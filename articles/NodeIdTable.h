#pragma once
// A map from node id to a number (a record slot, a list), for the ids of one tree: a flat
// table for the dense ids a database hands out, a hash for the rest (ids far beyond the
// count, negative ids). Looking up an id that was never set answers kNone.

#include <cstddef>
#include <unordered_map>
#include <vector>

namespace articles {

class NodeIdTable {
 public:
  static constexpr int kNone = -1;

  // Forgets every id; ids below denseSize go to the flat table from now on.
  void clear(std::size_t denseSize);
  int find(int id) const;
  bool contains(int id) const { return find(id) != kNone; }
  // Maps the id to the value; kNone erases it. New ids just above the flat table grow it.
  void set(int id, int value);
  void erase(int id) { set(id, kNone); }

 private:
  void growDenseTo(std::size_t size);

  std::vector<int> m_dense;
  std::unordered_map<int, int> m_sparse;
};

}  // namespace articles
