/*
 * Reads and edits one node of a pugixml tree, held in m_node together with a handle to its
 * document. Selections, child lookups and inserts return references that carry the same document
 * handle, so a result can outlive the wrapper it came from. InsertNode and InsertCopy test names,
 * node kinds and the one-root rule before they touch the tree, and a refusal is raised as
 * CXmlError. An empty wrapper mostly answers with an empty value, but SetAttribute raises an
 * error.
 */
#include "xmlstore/CXmlNodeWrapper.h"

#include "platform/AsciiText.h"
#include "platform/NumberParse.h"
#include "xmlstore/CXmlError.h"
#include "xmlstore/XmlName.h"

#include <utility>

using xmlstore::CXmlError;
using xmlstore::XmlNodeListRef;
using xmlstore::XmlNodeRef;

namespace {

// These kinds keep their text in their own value; GetText and SetText use it directly instead of
// going through children.
bool isTextLike(pugi::xml_node_type type) {
  return type == pugi::node_pcdata || type == pugi::node_cdata || type == pugi::node_comment || type == pugi::node_pi;
}

// XPath failures (a malformed expression, one that is no node set) become XML errors.
pugi::xpath_node_set evaluate(const pugi::xml_node& context, const std::string& expression) {
  try {
    return context.select_nodes(expression.c_str());
  } catch (const pugi::xpath_exception& error) {
    throw CXmlError(xmlstore::kErrorFail, "invalid selection \"" + expression + "\": " + error.what());
  }
}

// The node kind pugixml uses for a DOM node type; node_null for one we do not create.
pugi::xml_node_type pugiType(std::uint16_t type) {
  switch (type) {
    case xmlstore::kNodeElement:
      return pugi::node_element;
    case xmlstore::kNodeText:
      return pugi::node_pcdata;
    case xmlstore::kNodeCData:
      return pugi::node_cdata;
    case xmlstore::kNodeProcessingInstruction:
      return pugi::node_pi;
    case xmlstore::kNodeComment:
      return pugi::node_comment;
    // Document and attribute types, among others, end here, and InsertNode refuses them.
    default:
      return pugi::node_null;
  }
}

// pugixml stores a name as it is given, so a malformed one would only show up as unreadable XML
// after a save.
void requireName(const std::string& name, const char* what) {
  if (!xmlstore::isValidXmlName(name))
    throw CXmlError(xmlstore::kErrorInvalidArgument, std::string("invalid ") + what + " name \"" + name + "\"");
}

// Outside the root element a document holds only comments and processing instructions.
bool fitsAtTopLevel(const pugi::xml_document& document, pugi::xml_node_type kind) {
  if (kind == pugi::node_comment || kind == pugi::node_pi) return true;
  // Text and CDATA give false here, and so does an element once the document has a root.
  return kind == pugi::node_element && !document.document_element();
}

}  // namespace

CXmlNodeWrapper::CXmlNodeWrapper() : m_owner(true) {}

CXmlNodeWrapper::CXmlNodeWrapper(XmlNodeRef node, bool owner) : m_owner(owner), m_node(std::move(node)) {}

CXmlNodeWrapper::~CXmlNodeWrapper() = default;

// Points the wrapper at another node; the tree is not changed and m_owner keeps its value.
CXmlNodeWrapper& CXmlNodeWrapper::operator=(XmlNodeRef node) {
  m_node = std::move(node);
  return *this;
}

bool CXmlNodeWrapper::IsValid() const { return static_cast<bool>(m_node); }

XmlNodeRef CXmlNodeWrapper::SelectNode(const std::string& expression) const {
  if (!IsValid()) return {};
  pugi::xpath_node_set found = evaluate(m_node.node, expression);
  // pugixml does not promise document order for a node set, so without the sort the first match
  // could be any of them.
  found.sort();
  for (const pugi::xpath_node& item : found)
    if (item.node() && !item.attribute()) return {m_node.document, item.node()};
  return {};
}

XmlNodeListRef CXmlNodeWrapper::SelectNodes(const std::string& expression) const {
  // Null means there was no node to search from; a search that matches nothing gives a list of
  // length 0.
  if (!IsValid()) return nullptr;
  pugi::xpath_node_set found = evaluate(m_node.node, expression);
  found.sort();  // document order, whatever order the expression produced
  auto list = std::make_shared<xmlstore::XmlNodeList>();
  // The list holds the document as well, since the pugixml nodes in it are plain handles that do
  // not keep the tree alive.
  list->document = m_node.document;
  for (const pugi::xpath_node& item : found)
    if (item.node() && !item.attribute()) list->nodes.push_back(item.node());
  return list;
}

// Joins the text and CDATA of all descendants in document order, leaving out comments and
// processing instructions: <a>x<b>y</b>z</a> gives "xyz". The walk uses no recursion, so deep
// nesting costs no stack.
std::string CXmlNodeWrapper::GetText() const {
  if (!IsValid()) return "";
  if (isTextLike(m_node.node.type())) return m_node.node.value();
  std::string text;
  for (pugi::xml_node node = m_node.node.first_child(); node;) {
    if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) text += node.value();
    // Depth-first walk bounded by this node.
    if (node.first_child()) {
      node = node.first_child();
      continue;
    }
    while (node != m_node.node && !node.next_sibling()) node = node.parent();
    // The climb came back to the starting node, so its subtree is done; going on would read the
    // text of its siblings.
    if (node == m_node.node) break;
    node = node.next_sibling();
  }
  return text;
}

void CXmlNodeWrapper::SetText(const std::string& text) {
  if (!IsValid()) return;
  pugi::xml_node node = m_node.node;
  // Tested before the removal loop below, which would otherwise delete the root element and
  // everything else in the document.
  if (node.type() == pugi::node_document)
    throw CXmlError(xmlstore::kErrorFail, "a document has no text of its own to replace");
  if (isTextLike(node.type())) {
    node.set_value(text.c_str());
    return;
  }
  while (pugi::xml_node child = node.first_child()) node.remove_child(child);
  // An empty text leaves the node without children rather than with an empty text node.
  if (!text.empty()) node.append_child(pugi::node_pcdata).set_value(text.c_str());
}

void CXmlNodeWrapper::SetAttribute(const std::string& name, const std::string& value) {
  if (!IsValid()) throw CXmlError(xmlstore::kErrorPointer, "SetAttribute on an empty node wrapper");
  if (m_node.node.type() != pugi::node_element) return;  // only elements carry attributes
  requireName(name, "attribute");
  pugi::xml_attribute attribute = m_node.node.attribute(name.c_str());
  // An attribute is added only when the name is not there yet, so a second call with the same name
  // overwrites the value and makes no duplicate.
  if (!attribute) attribute = m_node.node.append_attribute(name.c_str());
  attribute.set_value(value.c_str());
}

// The index counts child nodes of every kind, comments and text included, not just elements. A
// negative index or one past the last child gives an empty reference, which the insert methods
// take as "append".
XmlNodeRef CXmlNodeWrapper::GetChild(int index) const {
  if (!IsValid() || index < 0) return {};
  pugi::xml_node child = m_node.node.first_child();
  for (int i = 0; child && i < index; ++i) child = child.next_sibling();
  if (!child) return {};
  return {m_node.document, child};
}

XmlNodeRef CXmlNodeWrapper::InsertNode(int index, const std::string& name, std::uint16_t type) {
  if (!IsValid()) return {};
  const pugi::xml_node_type kind = pugiType(type);
  if (kind == pugi::node_null)
    throw CXmlError(xmlstore::kErrorInvalidArgument, "cannot create a node of type " + std::to_string(type));
  // Only elements and processing instructions have a name; for text, CDATA and comments the
  // argument is ignored. Both checks come before the insertion, so a bad name leaves the tree as
  // it was.
  if (kind == pugi::node_element) requireName(name, "element");
  if (kind == pugi::node_pi) requireName(name, "processing-instruction");

  if (m_node.node.type() == pugi::node_document && !fitsAtTopLevel(*m_node.document, kind))
    throw CXmlError(xmlstore::kErrorInvalidArgument, "a document holds one root element and no text");

  // With two children, index 1 puts the new node between them, while 2 or -1 puts it last.
  XmlNodeRef before = GetChild(index);
  pugi::xml_node created = before ? m_node.node.insert_child_before(kind, before.node) : m_node.node.append_child(kind);
  // pugixml returns an empty node when the parent's kind cannot have such a child, for example
  // when the parent is itself a text node.
  if (!created) throw CXmlError(xmlstore::kErrorInvalidArgument, "this node cannot hold the new node");
  if (kind == pugi::node_element || kind == pugi::node_pi) created.set_name(name.c_str());
  return {m_node.document, created};
}

// Copies the whole subtree and leaves the source where it is. The source may belong to another
// document; the copy belongs to this one, so the result carries this wrapper's document handle.
XmlNodeRef CXmlNodeWrapper::InsertCopy(const CXmlNodeWrapper& node, int index) {
  if (!IsValid() || !node.IsValid()) return {};
  RequireCopyFits(node);
  XmlNodeRef before = GetChild(index);
  pugi::xml_node copy = before ? m_node.node.insert_copy_before(node.m_node.node, before.node)
                               : m_node.node.append_copy(node.m_node.node);
  if (!copy) throw CXmlError(xmlstore::kErrorInvalidArgument, "this node cannot hold the copied node");
  return {m_node.document, copy};
}

// The list is a snapshot: children added later do not appear in it.
xmlstore::XmlNodeListRef CXmlNodeWrapper::GetChildNodes() const {
  if (!IsValid()) return nullptr;
  auto list = std::make_shared<xmlstore::XmlNodeList>();
  list->document = m_node.document;
  for (pugi::xml_node child : m_node.node.children()) list->nodes.push_back(child);
  return list;
}

XmlNodeRef CXmlNodeWrapper::ReplaceChild(const CXmlNodeWrapper& replacement, const CXmlNodeWrapper& child) {
  if (!IsValid() || !replacement.IsValid() || !child.IsValid()) return {};
  // The document handles are compared as well as the parent, so a child of some other node is
  // refused before anything changes.
  if (child.m_node.document != m_node.document || child.m_node.node.parent() != m_node.node)
    throw CXmlError(xmlstore::kErrorInvalidArgument, "the node to replace is not a child of this node");
  // The old root gives way to the copy, so a root may replace the root.
  if (replacement.m_node.node.type() == pugi::node_document)
    throw CXmlError(xmlstore::kErrorInvalidArgument, "a document cannot be copied into a node");
  // The copy goes in before the old child is removed: the child marks the position, a failed copy
  // leaves it in place, and a node can even be replaced by a copy of itself.
  pugi::xml_node copy = m_node.node.insert_copy_before(replacement.m_node.node, child.m_node.node);
  if (!copy) throw CXmlError(xmlstore::kErrorInvalidArgument, "this node cannot hold the copied node");
  m_node.node.remove_child(child.m_node.node);
  return {m_node.document, copy};
}

// Both wrappers must already be known to be valid, because the document handle is dereferenced
// here without a test.
void CXmlNodeWrapper::RequireCopyFits(const CXmlNodeWrapper& node) const {
  const pugi::xml_node_type kind = node.m_node.node.type();
  if (kind == pugi::node_document)
    throw CXmlError(xmlstore::kErrorInvalidArgument, "a document cannot be copied into a node");
  if (m_node.node.type() == pugi::node_document && !fitsAtTopLevel(*m_node.document, kind))
    throw CXmlError(xmlstore::kErrorInvalidArgument, "a document holds one root element and no text");
}

bool CXmlNodeWrapper::HasAttribute(const std::string& name) const {
  if (!IsValid()) return false;
  for (const pugi::xml_attribute& attribute : m_node.node.attributes())
    if (name == attribute.name()) return true;
  return false;
}

std::string CXmlNodeWrapper::GetAttribute(const std::string& name) const {
  if (!IsValid()) return "";
  if (m_node.node.type() != pugi::node_element)
    throw CXmlError(xmlstore::kErrorPointer, "GetAttribute on a node that has no attributes");
  // A missing attribute reads as "", the same as an empty one; HasAttribute tells them apart.
  return m_node.node.attribute(name.c_str()).value();
}

bool CXmlNodeWrapper::GetAttributeBool(const std::string& name) const {
  if (!IsValid()) return false;
  // A missing attribute reads as "" and so gives false, as does any value other than "true" in
  // some letter case, such as "1".
  return platform::equalsIgnoringAsciiCase(m_node.node.attribute(name.c_str()).value(), "true");
}

int CXmlNodeWrapper::GetAttributeInt(const std::string& name) const {
  if (!IsValid()) return -1;
  pugi::xml_attribute attribute = m_node.node.attribute(name.c_str());
  // The caller cannot tell a missing attribute from a stored "-1" by the result alone.
  if (!attribute) return -1;
  return platform::parseLeadingInt(attribute.value());
}

std::string CXmlNodeWrapper::GetName() const {
  if (!IsValid()) return "";
  std::string name = m_node.node.name();
  const std::size_t colon = name.rfind(':');
  // Cuts off the namespace prefix: "x:item" gives "item", and a name without a colon is returned
  // whole.
  return colon == std::string::npos ? name : name.substr(colon + 1);
}
