#pragma once
// The result of a multi-node selection and a forward iterator over it.
//
//   CXmlNodeListWrapper list(root.SelectNodes("rfcref/remote/address"));
//   for (auto it = list.Begin(); it != list.End(); ++it) use((*it).GetText());
//
// Begin and operator* raise CXmlError kErrorPointer on a wrapper without a list:
// test GetCount (or IsValid) first.

#include "xmlstore/CXmlNodeWrapper.h"
#include "xmlstore/XmlNodeRef.h"

class CXmlNodeListIterator {
 public:
  // Any position that is negative or not below the list's length becomes -1 (the end).
  CXmlNodeListIterator(xmlstore::XmlNodeListRef list, int position);

  // The node at the position (an empty wrapper at the end).
  CXmlNodeWrapper& operator*();
  // Steps on; the last node's successor and the end itself are the end.
  CXmlNodeListIterator& operator++();

  // Iterators compare their positions only, whatever lists they run over.
  bool operator==(const CXmlNodeListIterator& other) const { return m_position == other.m_position; }
  bool operator!=(const CXmlNodeListIterator& other) const { return !(*this == other); }

  int GetPosition() const { return m_position; }

 private:
  int Count() const;

  int m_position;
  xmlstore::XmlNodeListRef m_list;
  CXmlNodeWrapper m_current;
};

class CXmlNodeListWrapper {
 public:
  CXmlNodeListWrapper() = default;
  CXmlNodeListWrapper(xmlstore::XmlNodeListRef list);  // NOLINT: wraps references implicitly
  virtual ~CXmlNodeListWrapper();
  CXmlNodeListWrapper(const CXmlNodeListWrapper&) = default;
  CXmlNodeListWrapper& operator=(const CXmlNodeListWrapper&) = default;

  bool IsValid() const { return m_list != nullptr; }
  // Number of nodes; 0 for a wrapper without a list.
  int GetCount() const;
  CXmlNodeListIterator Begin() const;
  CXmlNodeListIterator End() const;

  const xmlstore::XmlNodeListRef& GetRef() const { return m_list; }

 private:
  xmlstore::XmlNodeListRef m_list;
};
