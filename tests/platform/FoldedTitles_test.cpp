// The case-folded titles Find looks in: a query finds the titles that hold it in any letter
// case, matches never run from one title into the next, and the buffer is kept right through
// renames, removals and a load folded in parts.

#include "platform/FoldedTitles.h"

#include "tests/support/RefusingThreads.h"

#include <gtest/gtest.h>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::FoldedTitles;
using Found = std::vector<std::size_t>;

struct Query {
  std::string text;
  Found found;
};

void expectFinds(const FoldedTitles& titles, const std::vector<Query>& queries) {
  for (const Query& query : queries) EXPECT_EQ(titles.find(query.text), query.found) << query.text;
}

TEST(FoldedTitles, AQueryFindsTheTitlesThatHoldItInAnyLetterCase) {
  FoldedTitles titles;
  for (const char* title :
       {"Σίσυφος", "İZMİR", "İstanbul", "Straße", "ПРИВЕТ мир", "Bad \xff\xc3 Bytes \xc1\x81", "Ünïcode"})
    titles.append(title);
  expectFinds(titles, {
                          {"ΣΊΣΥΦΟΣ", {0}},
                          {"σίσυφος", {0}},
                          {"izmir", {1}},
                          {"İzmir", {1}},
                          {"i", {1, 2}},
                          {"STRASSE", {3}},
                          {"STRAẞE", {3}},
                          {"Привет МИР", {4}},
                          {"bad \xff\xc3 bytes", {5}},  // the same bytes, the letters in any case
                          {"bytes a", {}},              // the overlong "A" is no letter
                          {"üNÏ", {6}},
                      });
}

TEST(FoldedTitles, FindsTitlesNeverAcrossTwoOfThem) {
  FoldedTitles titles;
  for (const char* title : {"Über Alles", "naïve", "über", "ab", "cd", "ABAB"}) titles.append(title);
  expectFinds(titles, {
                          {"ÜBER", {0, 2}},
                          {"ïv", {1}},
                          {"bc", {}},                    // "ab" then "cd"
                          {std::string("b\0c", 3), {}},  // not even with the byte between them
                          {"ab", {3, 5}},                // a title with two matches is listed once
                          {"", {0, 1, 2, 3, 4, 5}},
                      });
}

TEST(FoldedTitles, FollowsRenamesRemovalsAndALoadInParts) {
  FoldedTitles titles;
  for (const char* title : {"One", "Two", "Three", "Four"}) titles.append(title);
  titles.replace(1, "ZWEI und mehr");
  titles.replace(3, "4");
  expectFinds(titles, {{"zwei", {1}}, {"e", {0, 1, 2}}, {std::string("o\0", 2), {}}});
  titles.keep({1, 0, 1, 1});
  ASSERT_EQ(titles.size(), std::size_t(3));
  expectFinds(titles, {{"e", {0, 1}}, {"4", {2}}, {"", {0, 1, 2}}});

  // Many renames of the same titles, the old texts outweighing the live ones time and again,
  // with a title added and one removed between them.
  for (int round = 0; round < 200; ++round) {
    titles.replace(0, "First " + std::to_string(round));
    titles.replace(1, round % 2 ? "odd" : "EVEN");
    if (round == 100) titles.append("Added");
    if (round == 150) titles.keep({1, 1, 0, 1});  // "4" goes
  }
  expectFinds(titles, {{"first 199", {0}},
                       {"first 198", {}},  // the text before the last rename
                       {"even", {}},
                       {"ODD", {1}},
                       {"added", {2}},
                       {"4", {}},
                       {"", {0, 1, 2}},
                       {std::string("d\0", 2), {}}});

  // Many titles are folded in parts side by side; the parts join in order.
  const std::size_t count = 250001;
  std::vector<std::string> names(count);
  Found hits;
  for (std::size_t i = 0; i < count; ++i) {
    names[i] = (i % 997 == 0 ? "Treffer " : "Titel ") + std::to_string(i);
    if (i % 997 == 0) hits.push_back(i);
  }
  // Alike whether the parts get threads of their own or are folded on the calling thread.
  for (const platform::ThreadStarter& start :
       {platform::ThreadStarter(platform::startThread), qvtest::refusingThreads(0), qvtest::refusingThreads(1),
        qvtest::refusingThreads(1, qvtest::Refusal::kNoMemory)}) {
    titles.assign(
        count, [&names](std::size_t i) { return std::string_view(names[i]); }, start);
    ASSERT_EQ(titles.size(), count);
    expectFinds(titles, {{"TREFFER", hits}, {"titel 250000", {250000}}});
  }
  titles.replace(0, "Titel null");
  titles.replace(250000, "Treffer");
  hits.erase(hits.begin());
  hits.push_back(250000);
  expectFinds(titles, {{"TREFFER", hits}, {"titel n", {0}}});
}

// A load in parts where one part fails, on the calling thread or on a helper: the failure
// comes back to the caller, and the titles are those of before.
TEST(FoldedTitles, ALoadThatFailsPartWayLeavesTheTitlesAsTheyWere) {
  const std::size_t count = 400000;  // four parts of 100000
  const std::vector<std::size_t> failingTitles = {0, 50000, 150000, 399999};
  for (std::size_t failing : failingTitles) {
    FoldedTitles titles;
    for (const char* title : {"Alpha", "Beta"}) titles.append(title);
    const auto title = [failing](std::size_t i) -> std::string_view {
      if (i == failing) throw std::bad_alloc();
      return "Titel";
    };
    EXPECT_THROW(titles.assign(count, title), std::bad_alloc) << failing;
    ASSERT_EQ(titles.size(), std::size_t(2)) << failing;
    expectFinds(titles, {{"ALPHA", {0}}, {"titel", {}}});
  }
}

}  // namespace
