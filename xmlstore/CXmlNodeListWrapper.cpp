/*
 * Walks a node list by index, with -1 as the single end position. Begin hands the list to an
 * iterator at index 0, ++ moves it on, and * wraps the current node in a member of the iterator.
 */
#include "xmlstore/CXmlNodeListWrapper.h"

#include "xmlstore/CXmlError.h"

#include <utility>

using xmlstore::CXmlError;
using xmlstore::XmlNodeListRef;

namespace {

[[noreturn]] void raiseNoList() { throw CXmlError(xmlstore::kErrorPointer, "node-list wrapper without a list"); }

}  // namespace

CXmlNodeListIterator::CXmlNodeListIterator(XmlNodeListRef list, int position)
    : m_position(position), m_list(std::move(list)) {
  // In an empty list position 0 becomes -1 too, so Begin equals End and a loop body never runs.
  if (m_position < 0 || m_position >= Count()) m_position = -1;
}

int CXmlNodeListIterator::Count() const { return m_list ? static_cast<int>(m_list->nodes.size()) : 0; }

CXmlNodeWrapper& CXmlNodeListIterator::operator*() {
  if (!m_list) raiseNoList();
  if (m_position < 0 || m_position >= Count())
    m_current = xmlstore::XmlNodeRef{};
  else
    m_current = xmlstore::XmlNodeRef{m_list->document, m_list->nodes[static_cast<std::size_t>(m_position)]};
  // The reference is to m_current, so the next dereference of this iterator changes what it shows.
  return m_current;
}

CXmlNodeListIterator& CXmlNodeListIterator::operator++() {
  // With 3 nodes the index runs 0, 1, 2, then -1, and stays there.
  if (m_position != -1 && ++m_position >= Count()) m_position = -1;
  return *this;
}

CXmlNodeListWrapper::CXmlNodeListWrapper(XmlNodeListRef list) : m_list(std::move(list)) {}

CXmlNodeListWrapper::~CXmlNodeListWrapper() = default;

int CXmlNodeListWrapper::GetCount() const { return m_list ? static_cast<int>(m_list->nodes.size()) : 0; }

CXmlNodeListIterator CXmlNodeListWrapper::Begin() const {
  if (!m_list) raiseNoList();
  return CXmlNodeListIterator(m_list, 0);
}

CXmlNodeListIterator CXmlNodeListWrapper::End() const { return CXmlNodeListIterator(m_list, -1); }
