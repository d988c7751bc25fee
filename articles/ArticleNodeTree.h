#pragma once
// The article tree as plain nodes over the node records: which records show, under which
// parent and at which row, and each shown stage's children in record order. No Qt: the
// pane's model (articles/widgets/ArticleNodeModel) adapts it to the view, and announces
// each change to the view before and after calling the one mutator that makes it.
//
// A record shows when its id is not 0, it is the first record of its id, and its parent
// chain leads to the top level (parent id 0); records in cycles never show. A node is named
// by its id, which stays the same while nodes are added and removed around it.
//
// The records stay in the order read and added, each in its slot. A removed record is only
// flagged, until the flagged ones are as many as the others: compactIfDue() then drops them
// and renumbers the slots. Only that mutator moves records, so a record read through a
// pointer stays valid until the next change.

#include "articles/NodeIdTable.h"
#include "database/NodeRecords.h"

#include <cstddef>
#include <string>
#include <unordered_set>
#include <vector>

namespace articles {

class ArticleNodeTree {
 public:
  // The parent id of the nodes at the top level.
  static constexpr int kTopLevel = 0;

  // Shows these records, as a reload does: nothing of the former tree is kept.
  void reset(std::vector<ArticleNodeRecord> records);
  // Whether a record appended now would show: its id is new and its parent shows.
  bool wouldShow(const ArticleNodeRecord& record) const;
  // Appends a record; when it shows, it is the last child of its parent.
  void append(ArticleNodeRecord record);
  // Takes a shown node out of its parent's children; what showed below it no longer shows
  // (a reload would not place it either). Nothing when the node does not show.
  void hide(int id);
  // Flags every record of these ids removed; a shown one is hidden as by hide().
  void markRemoved(const std::vector<int>& ids);
  // The row a shown node would take among the children of `parentId`, which are in record
  // order: before the first one stored after it.
  int rowInRecordOrder(int id, int parentId) const;
  // Moves a shown node to the children of `parentId` (a shown stage, or the top level), at
  // rowInRecordOrder, with what shows below it; its record takes the new parent id.
  void moveTo(int id, int parentId);
  // Renames every record of the id; answers the slots renamed.
  std::vector<std::size_t> rename(int id, const std::string& name);
  // Drops the flagged records when they are as many as the others; answers, per slot
  // before, whether its record was kept, or nothing when no record moved.
  std::vector<char> compactIfDue();

  // The shown tree.
  bool isShown(int id) const { return id != kTopLevel && shownSlot(id) != NodeIdTable::kNone; }
  // The record of a shown node, or null.
  const ArticleNodeRecord* shownRecord(int id) const;
  // The parent id of a shown node (kTopLevel at the top).
  int parentOf(int id) const { return shownRecord(id)->parent_id; }
  // The row of a shown node under its parent.
  int rowOf(int id) const { return m_rowOfSlot[static_cast<std::size_t>(shownSlot(id))]; }
  // The children of the top level or of a shown node, in record order.
  std::size_t childCount(int parentId) const;
  int childAt(int parentId, std::size_t row) const { return childrenOf(parentId)[row]; }
  // The ids of a shown node and of every node shown below it, level by level: the node,
  // its children, their children, each level in record order. Empty when it does not show.
  std::vector<int> shownSubtreeIds(int id) const;

  // The records as the database holds them, in the order read and added.
  std::vector<ArticleNodeRecord> records() const;
  // How many records the database holds.
  std::size_t recordCount() const { return slotCount() - m_removedCount; }
  // The first record of the id, shown or not; null when none is stored.
  const ArticleNodeRecord* storedRecord(int id) const;
  // The records by slot, removed ones included (see isRemovedAt).
  std::size_t slotCount() const { return m_read.size() + m_appended.size(); }
  const ArticleNodeRecord& recordAt(std::size_t slot) const {
    return slot < m_read.size() ? m_read[slot] : m_appended[slot - m_read.size()];
  }
  bool isRemovedAt(std::size_t slot) const { return m_slotState[slot] == SlotState::kRemoved; }

 private:
  enum class SlotState : char { kHidden, kShown, kRemoved };

  // Works out which records show and where, from the records alone.
  void placeRecords();
  int shownSlot(int id) const;
  const std::vector<int>& childrenOf(int parentId) const;
  std::vector<int>& childListOf(int parentId);
  void releaseChildList(int parentId);
  void renumberFrom(const std::vector<int>& siblings, std::size_t firstRow);
  void insertChild(int parentId, std::size_t row, int id);
  void eraseChild(int parentId, std::size_t row);
  void markRemovedSlot(std::size_t slot);
  ArticleNodeRecord& record(std::size_t slot) {
    return slot < m_read.size() ? m_read[slot] : m_appended[slot - m_read.size()];
  }

  // The records read by the last reset, then those appended since: an append never moves
  // the many read ones.
  std::vector<ArticleNodeRecord> m_read;
  std::vector<ArticleNodeRecord> m_appended;
  std::vector<SlotState> m_slotState;
  std::vector<int> m_rowOfSlot;  // a shown record's row under its parent
  std::size_t m_removedCount = 0;
  NodeIdTable m_firstSlot;                // the first live record of each id
  std::unordered_set<int> m_repeatedIds;  // ids stored on more than one record
  NodeIdTable m_childListOf;              // children lists by parent id (kTopLevel included)
  std::vector<std::vector<int>> m_childLists;
  std::vector<int> m_freeChildLists;  // lists no parent uses any more
};

}  // namespace articles
