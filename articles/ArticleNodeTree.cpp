/*
 * Keeps the article records in slots and derives from them which nodes show, in which children
 * list and at which row. A full load decides this for the whole set by following parent chains;
 * later changes patch only the lists they touch. Lookups go from an id to its first slot and from
 * a parent id to a pooled children list. Two rules tie the mutators together: a children list
 * holds only shown ids in ascending slot order, and each id's stored row equals its position
 * there, so the rows after an insertion or removal are renumbered.
 */
#include "articles/ArticleNodeTree.h"

#include "platform/HugePages.h"

#include <algorithm>

namespace articles {

namespace {

// How many ids the flat tables cover for these records: up to the highest id that is not
// far beyond their count (stored ids are dense); ids above go to a hash.
std::size_t denseTableSize(const std::vector<ArticleNodeRecord>& records) {
  // Ten records give a limit of 1064. With ids 5, 900 and 5000 the highest below it is 900, so the
  // table gets 901 entries and 5000 is left to the hash.
  const long long limit = 4LL * static_cast<long long>(records.size()) + 1024;
  long long highest = -1;
  for (const ArticleNodeRecord& record : records)
    if (record.id >= 0 && record.id < limit) highest = std::max<long long>(highest, record.id);
  // With no id in range, highest stays -1 and the size is 0.
  return static_cast<std::size_t>(highest + 1);
}

// Whether each record shows, from the ids and parent ids alone (small arrays: a million
// nodes with scattered parents stay within the processor's caches). `firstSlot` names the
// first record of each id.
std::vector<char> shownRecords(const std::vector<int>& ids, const std::vector<int>& parents,
                               const NodeIdTable& firstSlot) {
  // Each record's chain of parents is followed until the top level or a record already
  // decided; every record on the chain then has the same answer.
  enum : char { kUnknown, kOnChain, kShown, kHidden };
  const std::size_t count = ids.size();
  std::vector<char> state(count, kUnknown);
  std::vector<int> chain;
  // Parents 6, 0 and 9 for ids 5, 6 and 7 show the idea: 5 leads to 6, which is at the top, so
  // both show; 7 names a parent that is not stored and stays hidden. A record joins a chain only
  // while undecided, so the total work grows with the record count alone.
  for (std::size_t first = 0; first < count; ++first) {
    if (state[first] != kUnknown) continue;
    chain.clear();
    char answer = kHidden;
    for (int slot = static_cast<int>(first);;) {
      const auto at = static_cast<std::size_t>(slot);
      if (state[at] != kUnknown) {
        answer = state[at] == kShown ? kShown : kHidden;  // met on this chain: a cycle
        break;
      }
      state[at] = kOnChain;
      chain.push_back(slot);
      // Parents are looked up through firstSlot, so a repeat can only be the start of a chain,
      // never a link in it.
      if (ids[at] == ArticleNodeTree::kTopLevel || firstSlot.find(ids[at]) != slot) break;  // id 0, a repeat
      if (parents[at] == ArticleNodeTree::kTopLevel) {
        answer = kShown;
        break;
      }
      slot = firstSlot.find(parents[at]);
      if (slot == NodeIdTable::kNone) break;  // the parent is not stored
    }
    for (int slot : chain) state[static_cast<std::size_t>(slot)] = answer;
  }
  std::vector<char> shown(count);
  for (std::size_t i = 0; i < count; ++i) shown[i] = state[i] == kShown;
  return shown;
}

}  // namespace

// ---- Building ----

void ArticleNodeTree::reset(std::vector<ArticleNodeRecord> records) {
  m_read = std::move(records);
  m_appended.clear();
  placeRecords();
}

// Rebuilds every derived table from m_read alone, so m_appended must already be empty.
void ArticleNodeTree::placeRecords() {
  const std::size_t count = m_read.size();
  const std::size_t denseSize = denseTableSize(m_read);
  // Room for the nodes a user adds: an edit never waits for these to move.
  m_slotState.reserve(count + count / 8 + 1024);
  m_rowOfSlot.reserve(count + count / 8 + 1024);
  // The advice comes once reserve has settled where the storage lies and before assign fills it;
  // assign stays within that room and does not move it.
  platform::adviseHugePagesFor(m_slotState);
  platform::adviseHugePagesFor(m_rowOfSlot);
  m_slotState.assign(count, SlotState::kHidden);
  m_rowOfSlot.assign(count, 0);
  m_removedCount = 0;
  m_firstSlot.clear(denseSize);
  m_repeatedIds.clear();
  m_childListOf.clear(denseSize);
  m_childLists.clear();
  m_freeChildLists.clear();
  // The top level gets its list first and keeps it, as releaseChildList refuses to give it back.
  childListOf(kTopLevel);

  std::vector<int> ids(count), parents(count);
  for (std::size_t i = 0; i < count; ++i) {
    ids[i] = m_read[i].id;
    parents[i] = m_read[i].parent_id;
    if (ids[i] == kTopLevel) continue;
    if (m_firstSlot.contains(ids[i]))
      m_repeatedIds.insert(ids[i]);
    else
      m_firstSlot.set(ids[i], static_cast<int>(i));
  }
  // Needs the finished m_firstSlot, since a parent may be stored after its children.
  const std::vector<char> shown = shownRecords(ids, parents, m_firstSlot);
  // The children lists, in record order.
  for (std::size_t i = 0; i < count; ++i) {
    if (!shown[i]) continue;
    std::vector<int>& children = childListOf(parents[i]);
    m_slotState[i] = SlotState::kShown;
    // The row is the list's length before the push, so the first child gets row 0.
    m_rowOfSlot[i] = static_cast<int>(children.size());
    children.push_back(ids[i]);
  }
}

// ---- Changes ----

bool ArticleNodeTree::wouldShow(const ArticleNodeRecord& record) const {
  return record.id != kTopLevel && !m_firstSlot.contains(record.id) &&
         (record.parent_id == kTopLevel || isShown(record.parent_id));
}

// Adds the record in a new last slot. Being the highest slot, it goes at the end of its parent's
// list without breaking the slot order.
void ArticleNodeTree::append(ArticleNodeRecord record) {
  const std::size_t slot = slotCount();
  // Asked before the id is registered below; afterwards the record would count as a repeat of
  // itself.
  const bool shows = wouldShow(record);
  if (record.id != kTopLevel) {
    if (m_firstSlot.contains(record.id))
      m_repeatedIds.insert(record.id);
    else
      m_firstSlot.set(record.id, static_cast<int>(slot));
  }
  const int id = record.id, parentId = record.parent_id;
  m_appended.push_back(std::move(record));
  m_slotState.push_back(shows ? SlotState::kShown : SlotState::kHidden);
  m_rowOfSlot.push_back(0);
  // Comes after the state and row entries are pushed, because renumbering looks up the new node's
  // slot and expects it to be shown.
  if (shows) insertChild(parentId, childCount(parentId), id);
}

// Only the top node is taken out of a list of its parent; the lists below it are given up whole,
// so no rows need renumbering there. The records stay stored, and their ids stay in m_firstSlot.
void ArticleNodeTree::hide(int id) {
  if (!isShown(id)) return;
  eraseChild(parentOf(id), static_cast<std::size_t>(rowOf(id)));
  std::vector<int> below{id};
  while (!below.empty()) {
    const int hidden = below.back();
    below.pop_back();
    m_slotState[static_cast<std::size_t>(m_firstSlot.find(hidden))] = SlotState::kHidden;
    const std::vector<int>& children = childrenOf(hidden);
    // The children are copied out before their list is released on the next line.
    below.insert(below.end(), children.begin(), children.end());
    releaseChildList(hidden);
  }
}

// An id stored once is found directly; only a repeated id costs a walk over all slots. Hiding
// comes first because it still needs the id's slot and its shown state. Once the id has left
// m_firstSlot, a later append may use it as a new one.
void ArticleNodeTree::markRemoved(const std::vector<int>& ids) {
  for (int id : ids) {
    hide(id);
    if (m_repeatedIds.erase(id) != 0) {
      for (std::size_t slot = 0; slot < slotCount(); ++slot)
        if (recordAt(slot).id == id && !isRemovedAt(slot)) markRemovedSlot(slot);
    } else if (const int slot = m_firstSlot.find(id); slot != NodeIdTable::kNone) {
      markRemovedSlot(static_cast<std::size_t>(slot));
    }
    m_firstSlot.erase(id);
  }
}

void ArticleNodeTree::markRemovedSlot(std::size_t slot) {
  m_slotState[slot] = SlotState::kRemoved;
  ++m_removedCount;
}

// A binary search that relies on the siblings' ascending slots. With siblings in slots 2, 5 and 9,
// a node in slot 7 gets row 2. The siblings may already include the node, which then gets its
// present row.
int ArticleNodeTree::rowInRecordOrder(int id, int parentId) const {
  const int slot = shownSlot(id);
  const std::vector<int>& siblings = childrenOf(parentId);
  const auto position = std::partition_point(siblings.begin(), siblings.end(),
                                             [this, slot](int sibling) { return shownSlot(sibling) < slot; });
  return static_cast<int>(position - siblings.begin());
}

// Both the node and a target other than the top level must be shown, and the target must lie
// outside the node's own subtree. What hangs below moves along untouched, because its lists are
// keyed by id.
void ArticleNodeTree::moveTo(int id, int parentId) {
  // Must precede the parent change, since parentOf reads the old parent from the record; it also
  // makes the new row right when the parent stays the same.
  eraseChild(parentOf(id), static_cast<std::size_t>(rowOf(id)));
  const int row = rowInRecordOrder(id, parentId);
  record(static_cast<std::size_t>(shownSlot(id))).parent_id = parentId;
  insertChild(parentId, static_cast<std::size_t>(row), id);
}

// The slots returned are valid until compactIfDue renumbers them.
std::vector<std::size_t> ArticleNodeTree::rename(int id, const std::string& name) {
  std::vector<std::size_t> renamed;
  if (m_repeatedIds.count(id) != 0) {
    for (std::size_t slot = 0; slot < slotCount(); ++slot)
      if (recordAt(slot).id == id && !isRemovedAt(slot)) renamed.push_back(slot);
  } else if (const int slot = m_firstSlot.find(id); slot != NodeIdTable::kNone) {
    renamed.push_back(static_cast<std::size_t>(slot));
  }
  for (std::size_t slot : renamed) record(slot).name = name;
  return renamed;
}

std::vector<char> ArticleNodeTree::compactIfDue() {
  // With 10000 slots, 5512 removed records are still kept (11024 is not above 11024) and 5513
  // start the compaction. Up to 1024 slots the condition can never be met.
  if (m_removedCount == 0 || 2 * m_removedCount <= slotCount() + 1024) return {};
  std::vector<char> kept(slotCount());
  std::vector<ArticleNodeRecord> live;
  live.reserve(recordCount());
  for (std::size_t slot = 0; slot < kept.size(); ++slot) {
    // Read before the writes below. As next never exceeds slot, moving entries down in place
    // overwrites only slots already visited. For three slots with the middle one removed, the
    // answer is 1, 0, 1 and the last record moves to slot 1.
    kept[slot] = !isRemovedAt(slot);
    if (!kept[slot]) continue;
    const std::size_t next = live.size();
    const int id = recordAt(slot).id;
    // Only the record that m_firstSlot names updates it; a repeat further on must not take its
    // place. Rows need no change, because the relative order stays the same.
    if (m_firstSlot.find(id) == static_cast<int>(slot)) m_firstSlot.set(id, static_cast<int>(next));
    m_slotState[next] = m_slotState[slot];
    m_rowOfSlot[next] = m_rowOfSlot[slot];
    live.push_back(std::move(record(slot)));
  }
  m_read = std::move(live);
  m_appended.clear();
  m_slotState.resize(m_read.size());
  m_rowOfSlot.resize(m_read.size());
  m_removedCount = 0;
  return kept;
}

// ---- Children lists ----

const std::vector<int>& ArticleNodeTree::childrenOf(int parentId) const {
  static const std::vector<int> kNoChildren;
  const int list = m_childListOf.find(parentId);
  return list == NodeIdTable::kNone ? kNoChildren : m_childLists[static_cast<std::size_t>(list)];
}

// Finds or creates the list, reusing a released one first. The reference holds only until another
// list is created, since that may move m_childLists.
std::vector<int>& ArticleNodeTree::childListOf(int parentId) {
  int list = m_childListOf.find(parentId);
  if (list != NodeIdTable::kNone) return m_childLists[static_cast<std::size_t>(list)];
  if (!m_freeChildLists.empty()) {
    list = m_freeChildLists.back();
    m_freeChildLists.pop_back();
  } else {
    list = static_cast<int>(m_childLists.size());
    m_childLists.emplace_back();
  }
  m_childListOf.set(parentId, list);
  return m_childLists[static_cast<std::size_t>(list)];
}

void ArticleNodeTree::releaseChildList(int parentId) {
  const int list = m_childListOf.find(parentId);
  if (list == NodeIdTable::kNone || parentId == kTopLevel) return;
  // Swapping with an empty vector gives the memory back, which clear() would not promise; the
  // empty list's index then waits for reuse.
  std::vector<int>().swap(m_childLists[static_cast<std::size_t>(list)]);
  m_freeChildLists.push_back(list);
  m_childListOf.erase(parentId);
}

// Each listed sibling must be shown, or shownSlot would give no valid index.
void ArticleNodeTree::renumberFrom(const std::vector<int>& siblings, std::size_t firstRow) {
  for (std::size_t row = firstRow; row < siblings.size(); ++row)
    m_rowOfSlot[static_cast<std::size_t>(shownSlot(siblings[row]))] = static_cast<int>(row);
}

void ArticleNodeTree::insertChild(int parentId, std::size_t row, int id) {
  std::vector<int>& siblings = childListOf(parentId);
  siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(row), id);
  renumberFrom(siblings, row);
}

void ArticleNodeTree::eraseChild(int parentId, std::size_t row) {
  std::vector<int>& siblings = childListOf(parentId);
  siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(row));
  renumberFrom(siblings, row);
  // Done last, as releasing empties the very list that siblings refers to.
  if (siblings.empty()) releaseChildList(parentId);
}

// ---- Reading ----

int ArticleNodeTree::shownSlot(int id) const {
  const int slot = m_firstSlot.find(id);
  if (slot == NodeIdTable::kNone || m_slotState[static_cast<std::size_t>(slot)] != SlotState::kShown)
    return NodeIdTable::kNone;
  return slot;
}

const ArticleNodeRecord* ArticleNodeTree::shownRecord(int id) const {
  const int slot = isShown(id) ? shownSlot(id) : NodeIdTable::kNone;
  return slot == NodeIdTable::kNone ? nullptr : &recordAt(static_cast<std::size_t>(slot));
}

std::size_t ArticleNodeTree::childCount(int parentId) const { return childrenOf(parentId).size(); }

// The walk uses an index because inserting may move the ids already collected.
std::vector<int> ArticleNodeTree::shownSubtreeIds(int id) const {
  if (!isShown(id)) return {};
  std::vector<int> ids{id};
  // `ids` grows while it is walked: each node's children join the end.
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const std::vector<int>& children = childrenOf(ids[i]);
    ids.insert(ids.end(), children.begin(), children.end());
  }
  return ids;
}

// Hidden records are included: not showing does not mean not stored.
std::vector<ArticleNodeRecord> ArticleNodeTree::records() const {
  std::vector<ArticleNodeRecord> live;
  live.reserve(recordCount());
  for (std::size_t slot = 0; slot < slotCount(); ++slot)
    if (!isRemovedAt(slot)) live.push_back(recordAt(slot));
  return live;
}

const ArticleNodeRecord* ArticleNodeTree::storedRecord(int id) const {
  const int slot = m_firstSlot.find(id);
  return slot == NodeIdTable::kNone ? nullptr : &recordAt(static_cast<std::size_t>(slot));
}

}  // namespace articles
