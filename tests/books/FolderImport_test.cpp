// The folder import on real folder trees made by each test, reporting to a target that keeps
// the nodes in memory as the pane keeps its records.
#include "books/FolderImport.h"

#include "tests/support/TestEnvironment.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <pthread.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// For a stage `text` is its bare name, for a book the path handed to AddBook; `parent` is the id
// the walk passed, which is the caller's own parent id at the top of the import.
struct Node {
  int id;
  int parent;
  bool stage;
  std::string text;
};

// Stands in for the pane. Without hooks it accepts each node and lets the walk run to its end; a
// test sets `refuse` or `keepGoing` to step in, and reads `nodes` afterwards.
class RecordingTarget : public books::ImportTarget {
 public:
  int AddStage(int parentId, const std::string& name) override { return add(parentId, true, name); }
  int AddBook(int parentId, const std::string& filePath) override { return add(parentId, false, filePath); }
  // An empty std::function throws when called, so an unset hook has to be tested first and means
  // "go on".
  bool KeepGoing(const std::string& folder, std::size_t seen) override { return !keepGoing || keepGoing(folder, seen); }

  // "name(parent)" for each node in the order added; books by their path below `root`.
  std::string outline(const fs::path& root) const {
    std::string text;
    for (const Node& node : nodes) {
      std::string shown = node.text;
      // lexically_relative works on the text alone and never looks at the disk, so a book reached
      // through a link keeps the link's name in the outline, and a file that is gone by now can
      // still be shown.
      if (!node.stage) shown = fs::path(node.text).lexically_relative(root).string();
      text += (text.empty() ? "" : " ") + shown + "(" + std::to_string(node.parent) + ")";
    }
    return text;
  }

  std::vector<Node> nodes;
  std::function<bool(const std::string& name)> refuse;
  std::function<bool(const std::string&, std::size_t)> keepGoing;

 private:
  int add(int parentId, bool stage, const std::string& text) {
    // 0 is the answer for "not added"; the walk must not use it as the parent of anything.
    if (refuse && refuse(text)) return 0;
    // Ids run from 100 in the order added, so the node at index 3 has id 103. That lets an
    // expected outline name parents by counting, and keeps the ids apart from the parents 0 and 7
    // that the tests pass in. A refused node uses up no id.
    const int id = 100 + static_cast<int>(nodes.size());
    nodes.push_back({id, parentId, stage, text});
    return id;
  }
};

// Creates the missing parent folders first, because ofstream does not make them and would fail
// without a word.
void touch(const fs::path& path) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "x";
}

const char* const kDefaultFilter = ".pdf;.txt;.chm;.doc;.xls;.ppt;.rtf";

// Files that the filter leaves out are no problem to report, and a folder becomes a stage even
// when nothing in it matches, as "empty" shows.
TEST(FolderImport, FoldersBecomeStagesAndMatchingFilesBooksInNameOrder) {
  const fs::path root = qvtest::freshFolder();
  for (const char* name : {"c.zip", "b.txt", "a.PDF", "x/d.chm", "x/e.bin", "empty/.keep-not-a-book", "README"})
    touch(root / name);
  RecordingTarget target;
  const books::ImportReport report =
      books::importFolder(root.string(), true, 7, books::ExtensionList(kDefaultFilter), target);
  // Ids by position: a.PDF 100, b.txt 101, empty 102, x 103, so the book inside "x" has the parent
  // 103. The top nodes carry the 7 passed to the import.
  EXPECT_EQ(target.outline(root), "a.PDF(7) b.txt(7) empty(7) x(7) x/d.chm(103)");
  EXPECT_EQ(report.stages, 2u);
  EXPECT_EQ(report.books, 3u);
  EXPECT_FALSE(report.hasProblems());
  for (const Node& node : target.nodes) {
    if (!node.stage) {
      EXPECT_TRUE(fs::path(node.text).is_absolute()) << node.text;
    }
  }
}

// The sub-folder gives neither a stage nor its book; only the files directly in the chosen folder
// reach the target.
TEST(FolderImport, WithoutRecursionOnlyTheFolder_sOwnFilesAndNoStages) {
  const fs::path root = qvtest::freshFolder();
  touch(root / "top.pdf");
  touch(root / "sub" / "inner.pdf");
  RecordingTarget target;
  books::importFolder(root.string(), false, 0, books::ExtensionList(".pdf"), target);
  EXPECT_EQ(target.outline(root), "top.pdf(0)");
}

TEST(FolderImport, ARelativeFolderIsTakenFromTheCurrentFolderAndStoredInFull) {
  const fs::path root = qvtest::freshFolder();
  touch(root / "rel" / "r.pdf");
  const fs::path before = fs::current_path();
  fs::current_path(root);
  RecordingTarget target;
  books::importFolder("./rel/../rel", true, 0, books::ExtensionList(".pdf"), target);
  // The current folder belongs to the whole process, so it is put back before the first ASSERT,
  // which would leave the test and the other folder in force for the tests after it.
  fs::current_path(before);
  ASSERT_EQ(target.nodes.size(), 1u);
  // The stored path is absolute and has lost its "." and ".." parts, so it still holds once the
  // current folder changes.
  EXPECT_EQ(target.nodes[0].text, (root / "rel" / "r.pdf").string());
}

TEST(FolderImport, LinksBackIntoTheTreeAreNotFollowedAndLinksElsewhereAre) {
  const fs::path root = qvtest::freshFolder();
  touch(root / "tree" / "sub" / "s.pdf");
  touch(root / "other" / "o.pdf");
  fs::create_directory_symlink("..", root / "tree" / "sub" / "loop");
  fs::create_directory_symlink(root / "tree", root / "tree" / "self");
  fs::create_directory_symlink(root / "other", root / "tree" / "sub" / "away");
  // A link to a single file is imported under the link's own name, unless that file is reached in
  // another way as well.
  fs::create_symlink(root / "other" / "o.pdf", root / "tree" / "linked.pdf");
  RecordingTarget target;
  const books::ImportReport report =
      books::importFolder((root / "tree").string(), true, 0, books::ExtensionList(".pdf"), target);
  // Links are followed after the folders reached by their own names; "away" holds the file
  // "linked.pdf" imported already.
  EXPECT_EQ(target.outline(root / "tree"), "sub(0) sub/s.pdf(100) linked.pdf(0) away(100)");
  EXPECT_EQ(report.reachedAgain.count, 3u);  // "self", "sub/loop" and "sub/away/o.pdf"
  EXPECT_EQ(report.stages, 2u);
}

TEST(FolderImport, EachFolderIsWalkedOnceHoweverManyLinksLeadToIt) {
  const fs::path root = qvtest::freshFolder();
  // A chain of folders outside the tree, each holding a book and two links to the next: every
  // path through the links is a different spelling, so only the folders' identity stops the
  // walk from doubling at each level.
  constexpr int kLevels = 12;
  for (int level = 0; level < kLevels; ++level) {
    const fs::path folder = root / "chain" / ("f" + std::to_string(level));
    touch(folder / ("book" + std::to_string(level) + ".pdf"));
    if (level + 1 < kLevels) {
      // The folder the link names is made only in the next round. A symbolic link may lead nowhere
      // when it is created, so the order does no harm.
      fs::create_directory_symlink(root / "chain" / ("f" + std::to_string(level + 1)), folder / "next-a");
      fs::create_directory_symlink(root / "chain" / ("f" + std::to_string(level + 1)), folder / "next-b");
    }
  }
  fs::create_directories(root / "tree");
  fs::create_directory_symlink(root / "chain" / "f0", root / "tree" / "start");
  RecordingTarget target;
  const books::ImportReport report =
      books::importFolder((root / "tree").string(), true, 0, books::ExtensionList(".pdf"), target);
  // "start" gives the first stage and the eleven "next-a" links give the rest, one for each folder
  // of the chain.
  EXPECT_EQ(report.stages, std::size_t(kLevels));
  EXPECT_EQ(report.books, std::size_t(kLevels));
  EXPECT_EQ(report.reachedAgain.count, std::size_t(kLevels - 1));  // every "next-b"
  ASSERT_FALSE(report.reachedAgain.first.empty());
  // The two links of a folder lead to the same place, and "next-a" comes first in name order, so
  // "next-b" is the one found to lead to a known folder.
  EXPECT_EQ(fs::path(report.reachedAgain.first[0]).filename(), "next-b");
}

// Paths below `root`, for comparing what a report lists.
std::vector<std::string> below(const fs::path& root, const std::vector<std::string>& paths) {
  std::vector<std::string> relative;
  // The paths to compare are often links themselves. fs::relative would resolve them and show
  // where they lead; the lexical form keeps the link's own name.
  for (const std::string& path : paths) relative.push_back(fs::path(path).lexically_relative(root).string());
  return relative;
}

TEST(FolderImport, AFolderLinkIntoTheTreeIsNotFollowedSoItsFolderKeepsItsOwnStageAndPaths) {
  // The link comes first in name order ("apt" before "bash"), so a walk that takes the first
  // way it meets to a folder would file bash's books under the link.
  const fs::path docs = qvtest::freshFolder() / "docs";
  touch(docs / "bash" / "manual.pdf");
  touch(docs / "bash" / "ref.pdf");
  fs::create_directories(docs / "apt");
  // The target text is relative to the folder that holds the link, so "../bash" seen from docs/apt
  // is docs/bash.
  fs::create_directory_symlink("../bash", docs / "apt" / "bashlink");
  RecordingTarget target;
  const books::ImportReport report = books::importFolder(docs.string(), true, 0, books::ExtensionList(".pdf"), target);
  // "apt" is 100 and "bash" is 101, and both books hang under 101 with paths through "bash".
  // Following the link would have put them under a stage "bashlink" below 100.
  EXPECT_EQ(target.outline(docs), "apt(0) bash(0) bash/manual.pdf(101) bash/ref.pdf(101)");
  EXPECT_EQ(report.stages, 2u);
  EXPECT_EQ(report.books, 2u);
  // The report names the link that was passed over, not the folder it leads to.
  EXPECT_EQ(report.reachedAgain.first, std::vector<std::string>{(docs / "apt" / "bashlink").string()});
}

TEST(FolderImport, ALinkIntoTheTreeIsKnownWhicheverWayTheTreeAndTheLinkAreSpelled) {
  // The chosen folder is reached through a link of its own, and the inner link names the
  // real folder in full: both lead to one place.
  const fs::path base = qvtest::freshFolder();
  touch(base / "tree" / "m" / "m.pdf");
  fs::create_directory_symlink(base / "tree", base / "alias");
  fs::create_directory_symlink(base / "tree" / "m", base / "tree" / "a-link");
  RecordingTarget target;
  const fs::path chosen = base / "alias";
  const books::ImportReport report =
      books::importFolder(chosen.string(), true, 0, books::ExtensionList(".pdf"), target);
  // Paths are spelled from the folder as the user chose it, through "alias". Had the walk stored
  // the resolved path, the book would show here as "../tree/m/m.pdf".
  EXPECT_EQ(target.outline(chosen), "m(0) m/m.pdf(100)");
  EXPECT_EQ(report.reachedAgain.first, std::vector<std::string>{(chosen / "a-link").string()});
}

TEST(FolderImport, WhereAFolderLinkLeadsDecidesWhetherItIsFollowed) {
  // Every case imports "tree", which holds m/m.pdf; "outside/o.pdf" lies beside the tree.
  // Links are relative to the folder that holds them.
  struct Link {
    const char* at;  // below the case's folder
    const char* to;
  };
  // `notFollowed` is compared as a whole with the report's kept paths, so its order counts, and a
  // case may expect no more than PathList::kKept of them.
  struct Case {
    const char* shape;
    std::vector<Link> links;
    const char* outline;
    std::vector<std::string> notFollowed;  // below "tree"
  };
  // In the outlines "m" is 100 and m.pdf 101, so a link that is followed becomes stage 102 even
  // when its name sorts before "m": folders reached by their own names come first. A link to the
  // folder that holds the tree is not followed, since that folder would lead back into the tree.
  const std::vector<Case> cases = {
      {"an ancestor inside the tree", {{"tree/m/up", ".."}}, "m(0) m/m.pdf(100)", {"m/up"}},
      {"the chosen folder itself", {{"tree/self", "."}}, "m(0) m/m.pdf(100)", {"self"}},
      {"a sibling after it in name order", {{"tree/a-link", "m"}}, "m(0) m/m.pdf(100)", {"a-link"}},
      {"a sibling before it in name order", {{"tree/z-link", "m"}}, "m(0) m/m.pdf(100)", {"z-link"}},
      {"a sibling through a link to a link",
       {{"tree/a-hop", "z-hop"}, {"tree/z-hop", "m"}},
       "m(0) m/m.pdf(100)",
       {"a-hop", "z-hop"}},
      {"a folder outside the tree", {{"tree/out", "../outside"}}, "m(0) m/m.pdf(100) out(0) out/o.pdf(102)", {}},
      {"outside through a link to a link",
       {{"tree/out", "../hop"}, {"hop", "outside"}},
       "m(0) m/m.pdf(100) out(0) out/o.pdf(102)",
       {}},
      {"outside, from where a link leads back into the tree",
       {{"tree/a-out", "../outside"}, {"outside/back", "../tree/m"}},
       "m(0) m/m.pdf(100) a-out(0) a-out/o.pdf(102)",
       {"a-out/back"}},
      {"outside, into a cycle of links",
       {{"tree/out", "../outside"}, {"outside/loop", "."}, {"outside/ring/a", "../ring"}},
       "m(0) m/m.pdf(100) out(0) out/o.pdf(102) ring(102)",
       {"out/loop", "out/ring/a"}},
      {"the folder that holds the tree", {{"tree/home", ".."}}, "m(0) m/m.pdf(100)", {"home"}},
      {"nowhere (a dangling link)", {{"tree/gone", "../missing"}}, "m(0) m/m.pdf(100)", {}},
  };
  for (const Case& test : cases) {
    const fs::path base = qvtest::freshFolder() / test.shape;
    touch(base / "tree" / "m" / "m.pdf");
    touch(base / "outside" / "o.pdf");
    for (const Link& link : test.links) {
      // Besides the folders already there, this makes "outside/ring" for the cycle case. It is a
      // real folder, which is why "ring" appears as a stage while the link "a" inside it does not.
      fs::create_directories((base / link.at).parent_path());
      fs::create_directory_symlink(link.to, base / link.at);
    }
    RecordingTarget target;
    const fs::path tree = base / "tree";
    const books::ImportReport report =
        books::importFolder(tree.string(), true, 0, books::ExtensionList(".pdf"), target);
    EXPECT_EQ(target.outline(tree), test.outline) << test.shape;
    // A dangling link is expected in neither list: it leads to no folder reached before, and it is
    // not counted as unreadable either.
    EXPECT_EQ(below(tree, report.reachedAgain.first), test.notFollowed) << test.shape;
    EXPECT_EQ(report.unreadable.count, 0u) << test.shape;
  }
}

TEST(FolderImport, AFileReachedByALinkAsWellAsByItsOwnNameIsImportedOnce) {
  // The links come before and after the file in name order, and one lies in a sub-folder.
  const fs::path tree = qvtest::freshFolder() / "tree";
  touch(tree / "book.pdf");
  fs::create_directories(tree / "sub");
  fs::create_symlink("book.pdf", tree / "0-first.pdf");
  fs::create_symlink("book.pdf", tree / "z-last.pdf");
  fs::create_symlink("../book.pdf", tree / "sub" / "far.pdf");
  // A hard link is a second name for the same file and not a pointer to the first, so neither name
  // is the lesser one. The walk must therefore not drop a file merely because its inode was seen
  // before.
  fs::create_hard_link(tree / "book.pdf", tree / "hard.pdf");  // a name of its own: kept
  RecordingTarget target;
  const books::ImportReport report = books::importFolder(tree.string(), true, 0, books::ExtensionList(".pdf"), target);
  // "sub" stays as an empty stage although the only thing in it is a link to a book imported
  // elsewhere.
  EXPECT_EQ(target.outline(tree), "book.pdf(0) hard.pdf(0) sub(0)");
  EXPECT_EQ(below(tree, report.reachedAgain.first),
            (std::vector<std::string>{"0-first.pdf", "sub/far.pdf", "z-last.pdf"}));
}

// Mounts `source` at `target` for the object's life.
class BindMount {
 public:
  // The mount point has to exist before mount(2) is called. A refused mount does not throw; the
  // caller has to ask mounted().
  BindMount(const fs::path& source, const fs::path& target) : m_target(target) {
    fs::create_directories(target);
    // mount(2) leaves the reason for a failure in errno, and nothing after it in this constructor
    // changes that, so the caller can print it if it does so at once.
    m_mounted = ::mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) == 0;
  }
  ~BindMount() {
    // MNT_DETACH takes the mount out of the tree at once even if something still has a folder in
    // it open, so a failed test does not leave the mount behind.
    if (m_mounted) ::umount2(m_target.c_str(), MNT_DETACH);
  }
  // A copy would unmount the same folder a second time when it is destroyed.
  BindMount(const BindMount&) = delete;
  BindMount& operator=(const BindMount&) = delete;
  bool mounted() const { return m_mounted; }

 private:
  fs::path m_target;
  bool m_mounted = false;
};

// A bind mount looks like an ordinary folder and there is no link to read, so only the identity of
// the folder it shows can tell that the walk has been there.
TEST(FolderImport, ABindMountIsKnownByWhatItShowsNotByItsName) {
  if (::geteuid() != 0) GTEST_SKIP() << "bind mounts need the superuser";
  // Every case imports "docs", which holds b/book.pdf; "outside/o.pdf" lies beside it.
  struct Case {
    const char* shape;
    const char* source;  // below the case's folder
    const char* at;      // below "docs"
    const char* outline;
    std::vector<std::string> reachedAgain;  // below "docs"
  };
  // "0bind" sorts before "b", yet the book is filed under "b": a mount inside the tree waits until
  // the folders reached by their own names are done. So "0ext" is stage 102 in the last case,
  // after b (100) and its book (101).
  const std::vector<Case> cases = {
      {"a folder of the tree, before it in name order", "docs/b", "0bind", "b(0) b/book.pdf(100)", {"0bind"}},
      {"a folder of the tree, after it in name order", "docs/b", "zbind", "b(0) b/book.pdf(100)", {"zbind"}},
      {"the chosen folder", "docs", "b/self", "b(0) b/book.pdf(100)", {"b/self"}},
      {"the folder that holds the tree", ".", "0home", "b(0) b/book.pdf(100)", {"0home"}},
      {"a folder outside the tree", "outside", "0ext", "b(0) b/book.pdf(100) 0ext(0) 0ext/o.pdf(102)", {}},
  };
  for (const Case& test : cases) {
    const fs::path base = qvtest::freshFolder() / test.shape;
    const fs::path docs = base / "docs";
    touch(docs / "b" / "book.pdf");
    touch(base / "outside" / "o.pdf");
    // Made after the two touches because the source must exist, and alive to the end of the round
    // so that the import sees it. It is unmounted before the next case starts.
    const BindMount mount(base / test.source, docs / test.at);
    if (!mount.mounted()) GTEST_SKIP() << "this system refuses bind mounts: " << std::strerror(errno);
    RecordingTarget target;
    const books::ImportReport report =
        books::importFolder(docs.string(), true, 0, books::ExtensionList(".pdf"), target);
    EXPECT_EQ(target.outline(docs), test.outline) << test.shape;
    EXPECT_EQ(below(docs, report.reachedAgain.first), test.reachedAgain) << test.shape;
    EXPECT_EQ(report.unreadable.count, 0u) << test.shape;
  }
}

TEST(FolderImport, AFolderSwappedForALinkDuringTheWalkCannotLeadItElsewhere) {
  // Each case swaps "tree/sub" for a link once the walk reaches `when`; the walk must go
  // on in what it opened, and follow the link only as the link it now is.
  struct Case {
    const char* shape;
    const char* when;    // the folder being read (below the case's folder) when the swap is made
    // The walk passes the number of entries it has already seen, so this picks one exact moment
    // between two entries.
    std::size_t seen;    // and the entries seen by then in the whole walk
    const char* linkTo;  // what tree/sub then leads to
    const char* outline;
    std::vector<std::string> reachedAgain;  // below "tree"
  };
  // In the first case a.pdf has been seen and "sub", listed as a folder, comes next; it is then a
  // link to the folder above the tree and is reported as one, with no stage. In the second case
  // a.pdf and "sub" have been seen and "sub" is being read, so the walk must go on to the real
  // "deeper".
  const std::vector<Case> cases = {
      {"before it is entered, for a link to the folder that holds the tree", "tree", 1, "..", "a.pdf(0)", {"sub"}},
      {"while it is walked, for a link outside",
       "tree/sub",
       2,
       "../outside",
       "a.pdf(0) sub(0) deeper(101) sub/deeper/d.pdf(102)",
       {}},
  };
  for (const Case& test : cases) {
    const fs::path base = qvtest::freshFolder() / test.shape;
    touch(base / "tree" / "a.pdf");
    touch(base / "tree" / "sub" / "deeper" / "d.pdf");
    // "outside" has a "deeper" of its own, so a walk that opened "tree/sub/deeper" again by its
    // path would bring in planted.pdf and the outline would show it.
    touch(base / "outside" / "deeper" / "planted.pdf");
    RecordingTarget target;
    bool swapped = false;
    target.keepGoing = [&](const std::string& folder, std::size_t seen) {
      // Without `swapped` a second call with the same folder and count would try to move the new
      // link onto "moved", which is a folder by then, and throw.
      if (!swapped && folder == (base / test.when).string() && seen == test.seen) {
        // Renaming leaves the folder itself as it is, so a walk that already has it open goes on
        // reading the same entries under its new name.
        fs::rename(base / "tree" / "sub", base / "moved");
        fs::create_directory_symlink(test.linkTo, base / "tree" / "sub");
        swapped = true;
      }
      return true;
    };
    const fs::path tree = base / "tree";
    const books::ImportReport report =
        books::importFolder(tree.string(), true, 0, books::ExtensionList(".pdf"), target);
    // If the moment for the swap never came, the checks below would say nothing about a swapped
    // folder.
    EXPECT_TRUE(swapped) << test.shape;
    EXPECT_EQ(target.outline(tree), test.outline) << test.shape;
    EXPECT_EQ(below(tree, report.reachedAgain.first), test.reachedAgain) << test.shape;
  }
}

TEST(FolderImport, AStageThatWasNotAddedTakesItsContentWithIt) {
  const fs::path root = qvtest::freshFolder();
  touch(root / "bad" / "inner" / "deep.pdf");
  touch(root / "bad" / "b.pdf");
  touch(root / "good" / "g.pdf");
  RecordingTarget target;
  // Stages arrive by bare name and books by full path, so this refuses the stage "bad" and none of
  // the books.
  target.refuse = [](const std::string& text) { return text == "bad"; };
  const books::ImportReport report = books::importFolder(root.string(), true, 0, books::ExtensionList(".pdf"), target);
  EXPECT_EQ(target.outline(root), "good(0) good/g.pdf(100)");
  // One entry stands for the whole folder; "inner" and the two books below "bad" are neither
  // offered to the target nor counted. Had the walk gone on with the refused stage's 0 as parent,
  // b.pdf would have landed at the top level.
  EXPECT_EQ(report.notAdded.count, 1u);
  ASSERT_EQ(report.notAdded.first.size(), 1u);
  EXPECT_EQ(report.notAdded.first[0], (root / "bad").string());
}

TEST(FolderImport, OddNamesAreStoredAsTheyAreAndInvalidUtf8IsSkippedAndReported) {
  const fs::path root = qvtest::freshFolder();
  const std::vector<std::string> odd = {"-dash.pdf",       "new\nline.pdf", "quote'\"`$(x).pdf",
                                        "back\\slash.pdf", " blank .pdf",   "\xE4\xB8\xAD\xE6\x96\x87.pdf",
                                        "tab\t.pdf"};
  for (const std::string& name : odd) touch(root / name);
  // The byte FF occurs nowhere in UTF-8. In the folder name below, C3 opens a two-byte character,
  // but "(" cannot be its second byte.
  touch(root / "bad\xFFname.pdf");
  fs::create_directory(root / "bad\xC3(folder");
  RecordingTarget target;
  const books::ImportReport report = books::importFolder(root.string(), true, 0, books::ExtensionList(".pdf"), target);
  ASSERT_EQ(target.nodes.size(), odd.size());
  // A name that was escaped, trimmed or otherwise changed on its way to the target would no longer
  // lead to the file.
  for (const Node& node : target.nodes) EXPECT_TRUE(fs::exists(node.text)) << node.text;
  EXPECT_EQ(report.badNames.count, 2u);
}

TEST(FolderImport, PipesSocketsAndBrokenLinksAreSkippedSilently) {
  const fs::path root = qvtest::freshFolder();
  // Opening a pipe to read waits for a writer, so the walk has to go by the entry's type; the name
  // ends in ".pdf" so that the filter alone would let it through.
  ASSERT_EQ(::mkfifo((root / "pipe.pdf").c_str(), 0600), 0);
  fs::create_symlink(root / "gone.pdf", root / "broken.pdf");
  touch(root / "real.pdf");
  RecordingTarget target;
  const books::ImportReport report = books::importFolder(root.string(), true, 0, books::ExtensionList(".pdf"), target);
  EXPECT_EQ(target.outline(root), "real.pdf(0)");
  EXPECT_FALSE(report.hasProblems());
}

TEST(FolderImport, WhatVanishesDuringTheWalkEndsItNot) {
  // The listing's types are trusted: a file gone after its folder was listed is stored like
  // a file deleted after the import; a folder gone cannot be read and is reported.
  const fs::path root = qvtest::freshFolder();
  for (const char* name : {"a.pdf", "b.pdf", "c.pdf", "d/e.pdf"}) touch(root / name);
  RecordingTarget target;
  target.keepGoing = [&](const std::string&, std::size_t seen) {
    // By now a.pdf has been seen and the listing of `root` has been read, so c.pdf and "d" go
    // after they were listed and before they are reached.
    if (seen == 1) fs::remove_all(root / "c.pdf"), fs::remove_all(root / "d");
    return true;
  };
  const books::ImportReport report = books::importFolder(root.string(), true, 0, books::ExtensionList(".pdf"), target);
  // "d" gets no stage, since it could not be opened, while c.pdf is stored from the listing alone.
  EXPECT_EQ(target.outline(root), "a.pdf(0) b.pdf(0) c.pdf(0)");
  EXPECT_EQ(report.unreadable.count, 1u);
  EXPECT_FALSE(report.stopped);
}

TEST(FolderImport, AChosenFolderThatIsMissingEmptyOrAFileImportsNothingAndSaysWhy) {
  const fs::path root = qvtest::freshFolder();
  touch(root / "file.pdf");
  // An empty path is an error like the other two; it does not stand for the current folder.
  for (const std::string& folder : {std::string(), (root / "missing").string(), (root / "file.pdf").string()}) {
    RecordingTarget target;
    const books::ImportReport report = books::importFolder(folder, true, 0, books::ExtensionList(".pdf"), target);
    EXPECT_TRUE(target.nodes.empty()) << folder;
    EXPECT_FALSE(report.folderError.empty()) << folder;
  }
}

TEST(FolderImport, EntriesThatCannotBeExaminedAreReportedAndTheWalkGoesOn) {
  const fs::path root = qvtest::freshFolder();
  // Unlike a link whose target is missing, which is skipped in silence, this one gives an error
  // that leaves open what the entry is, so it is reported.
  fs::create_symlink("self.pdf", root / "self.pdf");  // resolving it fails with ELOOP
  touch(root / "z.pdf");
  RecordingTarget target;
  const books::ImportReport report = books::importFolder(root.string(), true, 0, books::ExtensionList(".pdf"), target);
  EXPECT_EQ(target.outline(root), "z.pdf(0)");
  EXPECT_EQ(report.unreadable.count, 1u);
  ASSERT_EQ(report.unreadable.first.size(), 1u);
  EXPECT_EQ(report.unreadable.first[0], (root / "self.pdf").string());
}

TEST(FolderImport, UnreadableFoldersAreReportedAndTheWalkGoesOn) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  const fs::path root = qvtest::freshFolder();
  touch(root / "locked" / "hidden.pdf");
  touch(root / "open.pdf");
  fs::permissions(root / "locked", fs::perms::none);
  RecordingTarget target;
  const books::ImportReport report = books::importFolder(root.string(), true, 0, books::ExtensionList(".pdf"), target);
  // Access is given back before the checks, so that the folder can be read and removed again
  // whatever they find.
  fs::permissions(root / "locked", fs::perms::owner_all);
  // A folder that exists but cannot be read keeps its stage, empty, and is reported; one that
  // vanished gets no stage.
  EXPECT_EQ(target.outline(root), "locked(0) open.pdf(0)");
  EXPECT_EQ(report.unreadable.count, 1u);
}

TEST(FolderImport, StopsBeforeTheNextEntryWhenTheTargetSaysSo) {
  const fs::path root = qvtest::freshFolder();
  for (int i = 0; i < 20; ++i) touch(root / ("s" + std::to_string(i % 3)) / (std::to_string(i) + ".pdf"));
  RecordingTarget target;
  target.keepGoing = [](const std::string&, std::size_t seen) { return seen < 5; };
  const books::ImportReport report = books::importFolder(root.string(), true, 0, books::ExtensionList(".pdf"), target);
  EXPECT_TRUE(report.stopped);
  // The target is told of five entries and refuses, and the sixth is not touched. Each entry here
  // is a folder or a matching book, so entries seen and nodes added are equal; a full walk would
  // give 3 stages and 20 books.
  EXPECT_EQ(report.entriesSeen, 5u);
  EXPECT_EQ(target.nodes.size(), 5u);
}

// Runs `work` on a thread whose stack is far smaller than a program's main thread has, so
// that a walk whose stack grows with the tree's depth shows it at a depth a test can build.
void runOnSmallStack(const std::function<void()>& work) {
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  // 262144 bytes over the 600 levels of the test below leave some 436 bytes a level, too little
  // for a function that calls itself once for each folder.
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, 256 * 1024), 0);
  pthread_t thread;
  // A lambda without captures converts to the plain function pointer that pthread_create takes, so
  // `work` travels through the void pointer.
  auto run = [](void* argument) -> void* {
    (*static_cast<const std::function<void()>*>(argument))();
    return nullptr;
  };
  // The cast only fits the parameter type; `run` turns the pointer back into one to const. A
  // failed ASSERT here leaves only this helper, and the caller then finds an empty report.
  ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work)), 0);
  // `work` refers to the caller's local variables and the caller reads the report next, so the
  // thread must have ended before this returns.
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
}

TEST(FolderImport, ATreeNestedFarDeeperThanItIsWideIsWalkedToItsEnd) {
  const fs::path root = qvtest::freshFolder();
  constexpr int kDepth = 600;
  fs::path deepest = root;
  for (int level = 0; level < kDepth; ++level) {
    deepest /= "d";
    // This book lies 301 folders down and sorts before the next "d", so the walk has to take a
    // file halfway and still go on downwards.
    if (level == kDepth / 2) touch(deepest / "a.pdf");
  }
  touch(deepest / "end.pdf");
  RecordingTarget target;
  books::ImportReport report;
  runOnSmallStack([&] { report = books::importFolder(root.string(), true, 0, books::ExtensionList(".pdf"), target); });
  EXPECT_EQ(report.stages, static_cast<std::size_t>(kDepth));
  EXPECT_EQ(report.books, 2u);
  EXPECT_FALSE(report.hasProblems());
  ASSERT_FALSE(target.nodes.empty());
  EXPECT_EQ(target.nodes.back().text, (deepest / "end.pdf").string());
  // The last node is the deepest book and the one before it is the deepest stage, so the parent
  // ids still fit together at the bottom.
  EXPECT_EQ(target.nodes.back().parent, target.nodes[target.nodes.size() - 2].id);
}

TEST(FolderImport, ManyReportedPathsKeepOnlyTheFirstFew) {
  const fs::path root = qvtest::freshFolder();
  for (int i = 0; i < 12; ++i) touch(root / (std::to_string(i) + "\xFF.pdf"));
  RecordingTarget target;
  const books::ImportReport report = books::importFolder(root.string(), true, 0, books::ExtensionList(".pdf"), target);
  EXPECT_EQ(report.badNames.count, 12u);
  // The count goes on to 12 while the list of paths stops at its limit, so a message built from it
  // stays short however many names fail.
  EXPECT_EQ(report.badNames.first.size(), books::PathList::kKept);
}

}  // namespace
