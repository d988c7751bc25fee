// The lower-cased titles Find looks in: folding each script as the toolkit lower-cases it,
// bytes that are not UTF-8 kept, matches that never run from one title into the next, and
// the buffer kept right through renames, removals and a load folded in parts.

#include "panes/FoldedTitles.h"

#include <QTest>

#include <string>
#include <vector>

using panes::FoldedTitles;

class FoldedTitlesTest : public QObject {
  Q_OBJECT
 private slots:
  void foldsEveryScriptAsTheToolkitLowerCasesIt();
  void findsTitlesNeverAcrossTwoOfThem();
  void followsRenamesRemovalsAndALoadInParts();
};

void FoldedTitlesTest::foldsEveryScriptAsTheToolkitLowerCasesIt() {
  const char* const texts[] = {"ASCII Text 123",           "ÄÖÜ Straße ẞ", "ПРИВЕТ Мир", "ΕΛΛΗΝΙΚΆ Σ",
                               "日本語 🙂 ＡＢＣ", "Ǆ ǅ Ⱥ",        "",           "MiXeD çafé"};
  for (const char* text : texts) {
    const std::string expected = QString::fromUtf8(text).toLower().toStdString();
    QCOMPARE(FoldedTitles::fold(text), expected);
  }
  // Bytes that are not UTF-8 stay as they are; the letters around them are folded.
  QCOMPARE(FoldedTitles::fold("A\xff B\xc3 \xe2\x82 C"), std::string("a\xff b\xc3 \xe2\x82 c"));
}

void FoldedTitlesTest::findsTitlesNeverAcrossTwoOfThem() {
  FoldedTitles titles;
  for (const char* title : {"Über Alles", "naïve", "über", "ab", "cd", "ABAB"}) titles.append(title);
  const struct {
    std::string query;
    std::vector<std::size_t> found;
  } cases[] = {
      {"ÜBER", {0, 2}},
      {"ïv", {1}},
      {"bc", {}},                    // "ab" then "cd"
      {std::string("b\0c", 3), {}},  // not even with the byte between them
      {"ab", {3, 5}},                // a title with two matches is listed once
      {"", {0, 1, 2, 3, 4, 5}},
  };
  for (const auto& c : cases) QCOMPARE(titles.find(c.query), c.found);
}

void FoldedTitlesTest::followsRenamesRemovalsAndALoadInParts() {
  FoldedTitles titles;
  for (const char* title : {"One", "Two", "Three", "Four"}) titles.append(title);
  titles.replace(1, "ZWEI und mehr");
  titles.replace(3, "4");
  QCOMPARE(titles.find("zwei"), std::vector<std::size_t>{1});
  QCOMPARE(titles.find("e"), (std::vector<std::size_t>{0, 1, 2}));
  titles.keep({1, 0, 1, 1});
  QCOMPARE(titles.size(), std::size_t(3));
  QCOMPARE(titles.find("e"), (std::vector<std::size_t>{0, 1}));
  QCOMPARE(titles.find("4"), std::vector<std::size_t>{2});

  // Many titles are folded in parts side by side; the parts join in order.
  const std::size_t count = 250001;
  std::vector<std::string> names(count);
  std::vector<std::size_t> hits;
  for (std::size_t i = 0; i < count; ++i) {
    names[i] = (i % 997 == 0 ? "Treffer " : "Titel ") + std::to_string(i);
    if (i % 997 == 0) hits.push_back(i);
  }
  titles.assign(count, [&names](std::size_t i) { return std::string_view(names[i]); });
  QCOMPARE(titles.size(), count);
  QCOMPARE(titles.find("TREFFER"), hits);
  QCOMPARE(titles.find("titel 250000"), std::vector<std::size_t>{250000});
}

QTEST_MAIN(FoldedTitlesTest)
#include "FoldedTitles_test.moc"
