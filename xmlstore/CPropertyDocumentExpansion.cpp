// $(name) references in property values. Every reference is replaced by the expanded
// value at that name, recursively. Expansion always ends: a name that is already being
// expanded (a cycle) gives "", and one top-level call reads at most
// kExpansionLookupBudget values, nests at most kExpansionDepthLimit references deep and
// builds at most kExpansionLengthCap bytes (in all: a nested reference gets only the room
// its caller has left, so the text held along a chain of references stays within a few
// times the cap); past any bound it stops and returns the text built so far, cut at the cap.

#include "xmlstore/CPropertyDocument.h"
#include "xmlstore/CXmlError.h"
#include "xmlstore/CXmlNodeWrapper.h"
#include "xmlstore/XmlName.h"

#include <algorithm>
#include <boost/regex.hpp>
#include <map>
#include <set>
#include <stdexcept>
#include <unordered_map>
#include <utility>

namespace {

// State of one top-level expansion.
struct Expansion {
  std::set<std::string> active;  // the key and the references being expanded on the current path
  std::size_t lookups = 0;
  bool stopped = false;  // a bound was reached: no further work
};

const boost::regex& referencePattern() {
  static const boost::regex pattern(R"(\$\(([\w\.]+)\))", boost::regex::perl);
  return pattern;
}

class ValueExpander {
 public:
  ValueExpander(const CPropertyDocument& document, xmlstore::XmlNodeRef root)
      : m_document(document), m_root(std::move(root)) {}

  // The expanded value at `key` (the name is in the active set while this runs).
  std::string expandKey(const std::string& key, Expansion& expansion) {
    if (!countLookup(expansion)) return "";
    return expandText(m_document.GetString(key), expansion, CPropertyDocument::kExpansionLengthCap);
  }

 private:
  bool countLookup(Expansion& expansion) const {
    if (expansion.stopped || ++expansion.lookups > CPropertyDocument::kExpansionLookupBudget ||
        expansion.active.size() > CPropertyDocument::kExpansionDepthLimit + 1) {
      expansion.stopped = true;
    }
    return !expansion.stopped;
  }

  // One pass over the value: each reference is replaced where it stands, and a name that
  // recurs is expanded once, so the work grows with the text, not with its square.
  // `room`: how many bytes the caller can still take.
  std::string expandText(const std::string& value, Expansion& expansion, std::size_t room) {
    std::string result;
    std::size_t copied = 0;  // the value's bytes before this are in the result
    std::map<std::string, std::string> expanded;
    boost::sregex_iterator end;
    for (boost::sregex_iterator match(value.begin(), value.end(), referencePattern()); match != end; ++match) {
      if (expansion.stopped) break;
      const std::string name = (*match)[1].str();
      auto known = expanded.find(name);
      if (known == expanded.end())
        known = expanded.emplace(name, expandReference(name, expansion, room - std::min(room, result.size()))).first;
      const auto at = static_cast<std::size_t>((*match)[0].first - value.begin());
      result.append(value, copied, at - copied);
      result += known->second;
      copied = static_cast<std::size_t>((*match)[0].second - value.begin());
      if (result.size() > room) break;
    }
    if (result.size() <= room) result.append(value, copied, std::string::npos);
    if (result.size() > room) {
      result.resize(room);
      expansion.stopped = true;
    }
    return result;
  }

  std::string expandReference(const std::string& name, Expansion& expansion, std::size_t room) {
    if (!expansion.active.insert(name).second) return "";  // a cycle: the name is being expanded
    std::string expanded;
    try {
      if (countLookup(expansion)) expanded = expandText(referencedValue(name), expansion, room);
    } catch (const xmlstore::CXmlError&) {
      expanded.clear();  // a name XPath cannot use ("1st") refers to nothing
    }
    expansion.active.erase(name);
    return expanded;
  }

  // A reference that is an element name selects what the XPath of the same text selects:
  // the root's first child element of that name. It is found in an index of the root's
  // children, made once, since one value may name every key of a large document.
  std::string referencedValue(const std::string& name) {
    if (!xmlstore::isValidXmlName(name)) return m_document.GetString(name);
    if (!m_indexed) {
      if (m_root) {
        for (pugi::xml_node child : m_root.node.children())
          if (child.type() == pugi::node_element) m_children.emplace(child.name(), child);
      }
      m_indexed = true;
    }
    const auto found = m_children.find(name);
    if (found == m_children.end()) return "";
    return CXmlNodeWrapper(xmlstore::XmlNodeRef{m_root.document, found->second}).GetText();
  }

  const CPropertyDocument& m_document;
  xmlstore::XmlNodeRef m_root;
  bool m_indexed = false;
  std::unordered_map<std::string, pugi::xml_node> m_children;
};

}  // namespace

// XML errors of the key itself reach the caller; those of referenced names give "".
std::string CPropertyDocument::GetExpandedValue(const std::string& key) const {
  Expansion expansion;
  expansion.active.insert(key);
  try {
    return ValueExpander(*this, m_document.GetDocumentElement()).expandKey(key, expansion);
  } catch (const std::runtime_error&) {
    return "";  // the regular-expression engine gave up (complexity, stack)
  }
}
