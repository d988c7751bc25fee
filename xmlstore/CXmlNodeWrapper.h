#pragma once
// One node of an XML document: selection relative to it, its text and attributes,
// and inserting children. An empty wrapper answers null, "", false or -1, except
// SetAttribute, which raises.
//
// Selection expressions are XPath 1.0 evaluated with this node as the context
// ("lastopend/articledatabase", "scroll.width"). Only element, text and other
// non-attribute nodes are returned; a selected attribute is left out of the result.

#include "xmlstore/XmlNodeRef.h"

#include <cstdint>
#include <string>

class CXmlNodeWrapper {
 public:
  // An empty wrapper.
  CXmlNodeWrapper();
  // Holds its own reference to the node. The ownership flag is kept for callers that
  // pass it; lifetime is governed by the counted document reference either way.
  CXmlNodeWrapper(xmlstore::XmlNodeRef node, bool owner = true);  // NOLINT: wraps references implicitly
  virtual ~CXmlNodeWrapper();
  CXmlNodeWrapper(const CXmlNodeWrapper&) = default;
  CXmlNodeWrapper& operator=(const CXmlNodeWrapper&) = default;

  // Replaces the held node; the ownership flag stays as it was.
  CXmlNodeWrapper& operator=(xmlstore::XmlNodeRef node);

  bool IsValid() const;

  // The first node the expression selects, or an empty reference (nothing raised when
  // nothing matches). Raises CXmlError for an expression XPath rejects.
  xmlstore::XmlNodeRef SelectNode(const std::string& expression) const;
  // All nodes the expression selects, in document order; null for an empty wrapper.
  xmlstore::XmlNodeListRef SelectNodes(const std::string& expression) const;

  // The text of the node and all its descendants (text and CDATA; comments and
  // processing instructions are not text). For a text, CDATA, comment or processing-
  // instruction node, its own value. "" for an empty wrapper.
  std::string GetText() const;
  // An element loses all its children and gets one text child; a text-like node gets
  // the value. Nothing happens on an empty wrapper; the document node itself raises
  // CXmlError kErrorFail (it would lose its root).
  void SetText(const std::string& text);

  // Sets (or replaces) an attribute of an element; does nothing on other nodes.
  // Raises CXmlError kErrorPointer on an empty wrapper, kErrorInvalidArgument for a
  // name that is not an XML name.
  void SetAttribute(const std::string& name, const std::string& value);

  // The child at a zero-based index among all children (text and comments included);
  // empty for a negative or too large index.
  xmlstore::XmlNodeRef GetChild(int index) const;

  // Creates a node of the given type (xmlstore::XmlNodeType) and inserts it before the
  // child at `index`, or appends it when there is no such child (-1, other negative
  // indexes, indexes at or past the end). Elements and processing instructions take
  // `name` (which must be an XML name); text, CDATA and comment nodes start empty.
  // Raises CXmlError kErrorInvalidArgument for a refused name or type, a node that
  // cannot hold children, or text or a second root element at the document's top level.
  // Empty reference for an empty wrapper.
  xmlstore::XmlNodeRef InsertNode(int index, const std::string& name, std::uint16_t type);

  // Inserts a deep copy of `node` (with all its attributes and descendants; it may belong
  // to another document) before the child at `index`, or appends it when there is no such
  // child (-1 and the other cases of InsertNode). The copy, or an empty reference for an
  // empty wrapper or an empty `node`. Raises CXmlError kErrorInvalidArgument where the copy
  // cannot go (a document node copied, a second root, a node that holds no children).
  xmlstore::XmlNodeRef InsertCopy(const CXmlNodeWrapper& node, int index);

  // Every child node (text and comments included), in order; null for an empty wrapper.
  xmlstore::XmlNodeListRef GetChildNodes() const;

  // Puts a deep copy of `replacement` in the place of `child`, which is removed (and freed:
  // references to it must not be used again). The copy, or an empty reference when either
  // wrapper is empty. Raises CXmlError kErrorInvalidArgument when `child` is not a child of
  // this node or the copy cannot go there; the children are then as they were.
  xmlstore::XmlNodeRef ReplaceChild(const CXmlNodeWrapper& replacement, const CXmlNodeWrapper& child);

  // Attribute access. Names are compared exactly (Name is not name).
  bool HasAttribute(const std::string& name) const;
  // "" when absent or the wrapper is empty; raises CXmlError kErrorPointer when the node
  // is not an element (it has no attributes).
  std::string GetAttribute(const std::string& name) const;
  // True when the value, lower-cased, is "true" ("TRUE" is true, "yes" and "1" are false).
  bool GetAttributeBool(const std::string& name) const;
  // The value's leading integer ("12abc" is 12, "abc" 0); -1 when absent or empty wrapper.
  int GetAttributeInt(const std::string& name) const;

  // The node's name without a namespace prefix; "" for text nodes and empty wrappers.
  std::string GetName() const;

  // The held reference, for code that extends the wrappers.
  const xmlstore::XmlNodeRef& GetRef() const { return m_node; }
  bool IsOwner() const { return m_owner; }

 private:
  void RequireCopyFits(const CXmlNodeWrapper& node) const;

  bool m_owner;
  xmlstore::XmlNodeRef m_node;
};
