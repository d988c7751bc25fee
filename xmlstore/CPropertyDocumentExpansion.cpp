// $(name) references in property values. Every reference is replaced by the expanded
// value at that name, recursively. Expansion always ends: a name that is already being
// expanded (a cycle) gives "", and one top-level call reads at most
// kExpansionLookupBudget values and builds at most kExpansionLengthCap bytes; past
// either bound it stops and returns the text built so far, cut at the cap.

#include "xmlstore/CPropertyDocument.h"
#include "xmlstore/CXmlError.h"

#include <boost/regex.hpp>
#include <set>
#include <stdexcept>

namespace {

// State of one top-level expansion.
struct Expansion {
  std::set<std::string> active;  // names being expanded on the current path
  std::size_t lookups = 0;
  bool stopped = false;  // a bound was reached: no further work
};

const boost::regex& referencePattern() {
  static const boost::regex pattern(R"(\$\(([\w\.]+)\))", boost::regex::perl);
  return pattern;
}

// Replaces every occurrence of `from` in `text` with `to`, never building more than the
// cap (the rest is dropped and `expansion` stops).
std::string replaceAllCapped(const std::string& text, const std::string& from, const std::string& to,
                             Expansion& expansion) {
  std::string result;
  std::size_t start = 0;
  for (std::size_t found; (found = text.find(from, start)) != std::string::npos; start = found + from.size()) {
    result.append(text, start, found - start);
    result += to;
    if (result.size() > CPropertyDocument::kExpansionLengthCap) break;
  }
  if (result.size() <= CPropertyDocument::kExpansionLengthCap) result.append(text, start, std::string::npos);
  if (result.size() > CPropertyDocument::kExpansionLengthCap) {
    result.resize(CPropertyDocument::kExpansionLengthCap);
    expansion.stopped = true;
  }
  return result;
}

class ValueExpander {
 public:
  explicit ValueExpander(const CPropertyDocument& document) : m_document(document) {}

  // The expanded value at `key` (the name is in the active set while this runs).
  std::string expand(const std::string& key, Expansion& expansion) {
    if (expansion.stopped || ++expansion.lookups > CPropertyDocument::kExpansionLookupBudget) {
      expansion.stopped = true;
      return "";
    }
    const std::string value = m_document.GetString(key);
    std::string result = value;
    boost::sregex_iterator end;
    for (boost::sregex_iterator match(value.begin(), value.end(), referencePattern()); match != end; ++match) {
      if (expansion.stopped) break;
      const std::string replacement = expandReference((*match)[1].str(), expansion);
      result = replaceAllCapped(result, (*match)[0].str(), replacement, expansion);
    }
    return result;
  }

 private:
  std::string expandReference(const std::string& name, Expansion& expansion) {
    if (!expansion.active.insert(name).second) return "";  // a cycle: the name is being expanded
    std::string expanded;
    try {
      expanded = expand(name, expansion);
    } catch (const xmlstore::CXmlError&) {
      expanded.clear();  // a name XPath cannot use ("1st") refers to nothing
    }
    expansion.active.erase(name);
    return expanded;
  }

  const CPropertyDocument& m_document;
};

}  // namespace

// XML errors of the key itself reach the caller; those of referenced names give "".
std::string CPropertyDocument::GetExpandedValue(const std::string& key) const {
  Expansion expansion;
  expansion.active.insert(key);
  try {
    return ValueExpander(*this).expand(key, expansion);
  } catch (const std::runtime_error&) {
    return "";  // the regular-expression engine gave up (complexity, stack)
  }
}
