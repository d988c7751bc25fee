// $(name) references in property values. Every reference is replaced by the expanded
// value at that name, recursively. Expansion always ends: a name that is already being
// expanded (a cycle) gives "", and one top-level call reads at most
// kExpansionLookupBudget values, nests at most kExpansionDepthLimit references deep and
// builds at most kExpansionLengthCap bytes; past any bound it stops and returns the text
// built so far, cut at the cap.

#include "xmlstore/CPropertyDocument.h"
#include "xmlstore/CXmlError.h"

#include <boost/regex.hpp>
#include <map>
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

class ValueExpander {
 public:
  explicit ValueExpander(const CPropertyDocument& document) : m_document(document) {}

  // The expanded value at `key` (the name is in the active set while this runs). One
  // pass over the value: each reference is replaced where it stands, and a name that
  // recurs is expanded once, so the work grows with the text, not with its square.
  std::string expand(const std::string& key, Expansion& expansion) {
    if (expansion.stopped || ++expansion.lookups > CPropertyDocument::kExpansionLookupBudget ||
        expansion.active.size() > CPropertyDocument::kExpansionDepthLimit) {
      expansion.stopped = true;
      return "";
    }
    const std::string value = m_document.GetString(key);
    std::string result;
    std::size_t copied = 0;  // the value's bytes before this are in the result
    std::map<std::string, std::string> expanded;
    boost::sregex_iterator end;
    for (boost::sregex_iterator match(value.begin(), value.end(), referencePattern()); match != end; ++match) {
      if (expansion.stopped) break;
      const std::string name = (*match)[1].str();
      auto known = expanded.find(name);
      if (known == expanded.end()) known = expanded.emplace(name, expandReference(name, expansion)).first;
      const auto at = static_cast<std::size_t>((*match)[0].first - value.begin());
      result.append(value, copied, at - copied);
      result += known->second;
      copied = static_cast<std::size_t>((*match)[0].second - value.begin());
      if (result.size() > CPropertyDocument::kExpansionLengthCap) break;
    }
    if (result.size() <= CPropertyDocument::kExpansionLengthCap) result.append(value, copied, std::string::npos);
    if (result.size() > CPropertyDocument::kExpansionLengthCap) {
      result.resize(CPropertyDocument::kExpansionLengthCap);
      expansion.stopped = true;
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
