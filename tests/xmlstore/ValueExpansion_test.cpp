/*
 * Checks how $(name) references inside stored values are replaced by the values they name. The
 * tests build name and value pairs, load them through the fixture and compare the text
 * GetExpandedValue returns for one starting key. The table test fixes the replacement rules,
 * including cycles and missing names. The later tests use generated values that would grow without
 * end in length, lookups, nesting or memory, and check that each kind of growth is stopped.
 */
#include "tests/xmlstore/PropertyDocumentFixture.h"

#include <sys/resource.h>

namespace {

using ValueExpansionTest = SettingsFileTest;

// One row of the rule table. The values may lack "a" altogether, which is how the missing key is
// tested.
struct ExpansionCase {
  const char* what;
  std::vector<std::pair<std::string, std::string>> values;
  const char* expected;  // the expansion of "a"
};

}  // namespace

// A reference to a name still being expanded gives empty text. In "cycle below the top", a gives
// 1, b gives 2 and c gives 3, then c's $(b) gives nothing because b is in progress, hence "123".
// In the diamond row d is used twice, but its first expansion has ended before the second starts,
// so both give "v".
TEST_F(ValueExpansionTest, ReferencesExpandRecursivelyAndCyclesEnd) {
  const ExpansionCase cases[] = {
      {"plain", {{"a", "text"}}, "text"},
      {"missing key", {}, ""},
      {"repeated reference", {{"a", "$(b) and $(b)"}, {"b", "x"}}, "x and x"},
      {"missing reference", {{"a", "$(b) and $(b)"}}, " and "},
      {"nested", {{"a", "<$(b)>"}, {"b", "[$(c)]"}, {"c", "z"}}, "<[z]>"},
      {"dotted name", {{"a", "$(lang.keywords)"}, {"lang.keywords", "if else"}}, "if else"},
      {"blank is no name character", {{"a", "$(a b)$(b"}, {"b", "x"}}, "$(a b)$(b"},
      {"self reference", {{"a", "x$(a)y"}}, "xy"},
      {"two-step cycle", {{"a", "$(b)"}, {"b", "$(a)"}}, ""},
      {"cycle below the top", {{"a", "1$(b)"}, {"b", "2$(c)"}, {"c", "3$(b)"}}, "123"},
      {"diamond is no cycle", {{"a", "$(b)$(c)"}, {"b", "$(d)"}, {"c", "$(d)"}, {"d", "v"}}, "vv"},
      {"name XPath rejects", {{"a", "<$(1st)$(..x)>"}}, "<>"},
      {"non-ASCII text", {{"a", "\xC3\xA9$(b)"}, {"b", "\xE2\x82\xAC"}}, "\xC3\xA9\xE2\x82\xAC"},
  };
  for (const ExpansionCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Loading must replace the values of the row before: "missing key" expects empty text although
    // "plain" has just stored "a".
    loadValues(c.values);
    EXPECT_EQ(m_document->GetExpandedValue("a"), c.expected);
  }
}

TEST_F(ValueExpansionTest, LengthIsCapped) {
  // Each level doubles the text: 2^30 bytes unbounded.
  std::vector<std::pair<std::string, std::string>> values;
  for (int level = 0; level < 30; ++level)
    values.push_back(
        {"k" + std::to_string(level), "$(k" + std::to_string(level + 1) + ")$(k" + std::to_string(level + 1) + ")"});
  values.push_back({"k30", std::string(64, 'w')});
  loadValues(values);
  const std::string expanded = m_document->GetExpandedValue("k0");
  // The size must equal the cap, so a value that is too long is cut there and not dropped or
  // refused.
  EXPECT_EQ(expanded.size(), CPropertyDocument::kExpansionLengthCap);
  // Only k30 holds text of its own, so any character other than 'w' would be a piece of an
  // unexpanded reference.
  EXPECT_EQ(expanded.find_first_not_of('w'), std::string::npos);
}

TEST_F(ValueExpansionTest, FanOutOfSmallValuesStopsWithinTheBudget) {
  // a0 = $(a1)$(a2), a1 = $(a2)$(a3), ...: distinct references, tiny results, and an
  // exponential number of lookups without the budget.
  std::vector<std::pair<std::string, std::string>> values;
  // The last level, a39, names a40 and a41, which are not stored. A complete expansion would
  // therefore be empty, and any text in the result is a reference left as written.
  for (int level = 0; level < 40; ++level)
    values.push_back(
        {"a" + std::to_string(level), "$(a" + std::to_string(level + 1) + ")$(a" + std::to_string(level + 2) + ")"});
  loadValues(values);
  // Unbounded this takes some 10^8 lookups; the call returns, with at most the
  // references the levels in progress had not reached yet.
  const std::string expanded = m_document->GetExpandedValue("a0");
  EXPECT_LT(expanded.size(), 2000u) << expanded;
}

TEST_F(ValueExpansionTest, ErrorsOfTheKeyItselfReachTheCaller) {
  loadValues({{"a", "x"}});
  // A key that is no valid expression raises, whereas a bad name inside a value just expands to
  // nothing, as the table above shows.
  EXPECT_THROW(m_document->GetExpandedValue("a["), xmlstore::CXmlError);
}

TEST_F(ValueExpansionTest, ManyReferencesAreEachReplacedWhereTheyStand) {
  std::vector<std::pair<std::string, std::string>> values{{"a", ""}};
  std::string expected;
  for (int i = 0; i < 5000; ++i) {
    // Each of the 2500 keys is referenced twice but stored once. For i = 0 the text
    // "$(k0)$(missing)-" must become "0-", and for i = 2500, which names k0 again, "$(k0)," must
    // become "0,".
    const std::string name = "k" + std::to_string(i % 2500);
    values[0].second += "$(" + name + ")" + (i % 7 == 0 ? "$(missing)-" : ",");
    if (i < 2500) values.push_back({name, std::to_string(i)});
    expected += std::to_string(i % 2500) + (i % 7 == 0 ? "-" : ",");
  }
  loadValues(values);
  EXPECT_EQ(m_document->GetExpandedValue("a"), expected);
}

TEST_F(ValueExpansionTest, AChainDeeperThanTheLimitStops) {
  const std::size_t limit = CPropertyDocument::kExpansionDepthLimit;
  // The first two lengths sit on either side of the limit: a chain of exactly that many references
  // still expands in full, one more does not. With length 2 the result would be "<<end>>".
  for (std::size_t length : {limit, limit + 1, std::size_t{20000}}) {
    SCOPED_TRACE(length);
    // k0 = <$(k1)>, k1 = <$(k2)>, ... and the last key's value is "end".
    std::vector<std::pair<std::string, std::string>> values;
    for (std::size_t i = 0; i < length; ++i)
      values.push_back({"k" + std::to_string(i), "<$(k" + std::to_string(i + 1) + ")>"});
    values.push_back({"k" + std::to_string(length), "end"});
    loadValues(values);
    const std::string expanded = m_document->GetExpandedValue("k0");
    if (length <= limit) {
      EXPECT_EQ(expanded, std::string(length, '<') + "end" + std::string(length, '>'));
    } else {
      EXPECT_EQ(expanded.find("end"), std::string::npos);
      // At most the levels k0 to k(limit) add their two brackets each, which makes 2 * (limit + 1)
      // characters.
      EXPECT_LE(expanded.size(), 2 * limit + 2);
    }
  }
}

TEST_F(ValueExpansionTest, AChainOfLargeReferencesHoldsAFewTimesTheCapAtMost) {
  // Each level adds a 1 MB reference and goes one deeper: every level used to hold its own
  // text up to the cap, about half a gigabyte from an 11 KB file.
  std::vector<std::pair<std::string, std::string>> values{{"x", std::string(1000, 'x')}};
  std::string big;
  // A value of 4000 characters that expands to 1000 * 1000 = 1,000,000.
  for (int i = 0; i < 1000; ++i) big += "$(x)";
  values.emplace_back("big", big);
  for (int level = 0; level < 250; ++level)
    values.emplace_back("a" + std::to_string(level), "$(big)$(a" + std::to_string(level + 1) + ")");
  loadValues(values);
  rusage before{};
  ::getrusage(RUSAGE_SELF, &before);
  const std::string expanded = m_document->GetExpandedValue("a0");
  rusage after{};
  ::getrusage(RUSAGE_SELF, &after);
  EXPECT_EQ(expanded.size(), CPropertyDocument::kExpansionLengthCap);
  // On Linux ru_maxrss is the peak in kilobytes and does not fall again, so the difference shows
  // only growth beyond the highest use so far in this process.
  const long grownMegabytes = (after.ru_maxrss - before.ru_maxrss) / 1024;
  EXPECT_LT(grownMegabytes, 64) << "peak memory grew by " << grownMegabytes << " MB";
}
