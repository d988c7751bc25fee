#pragma once
// Counted references to nodes and node lists. pugixml node handles do not own
// anything, so every reference also holds the document it belongs to: a reference
// (and any wrapper made from it) stays usable after the document wrapper that produced
// it is gone or has loaded another file.
//
// A node that is removed from its document (SetText on one of its ancestors removes
// the ancestor's children) is freed with it; references to it must not be used again.

#include <cstdint>
#include <memory>
#include <pugixml.hpp>
#include <vector>

namespace xmlstore {

using DocumentHandle = std::shared_ptr<pugi::xml_document>;

// One node of a document; empty (false) when either part is missing.
struct XmlNodeRef {
  DocumentHandle document;
  pugi::xml_node node;

  explicit operator bool() const { return document != nullptr && static_cast<bool>(node); }
};

// The nodes a selection gave, in document order, with the document that owns them.
struct XmlNodeList {
  DocumentHandle document;
  std::vector<pugi::xml_node> nodes;
};
using XmlNodeListRef = std::shared_ptr<const XmlNodeList>;

// Node types of InsertNode, numbered as in the DOM.
enum XmlNodeType : std::uint16_t {
  kNodeElement = 1,
  kNodeText = 3,
  kNodeCData = 4,
  kNodeProcessingInstruction = 7,
  kNodeComment = 8,
};

}  // namespace xmlstore
