// Editing the realistic tree of a million nodes (bench/RealisticTree.h) in the article
// pane: New Stage and New Article (the database row, the one new node in the tree, the label
// editor open), a rename committed with Enter and the first New Stage after the tree was
// read, each also at 100,000 nodes; Delete Stage (its children move up) and Delete Selected
// (a whole subtree of about <n> nodes). Each is timed until the tree is painted again; the deletions beside a C
// API program deleting the same ids from its own copy of the file. New Stage and New
// Article add to one stage each time; each deletion acts on another node, as a user going
// on would. Each figure carries the peak memory (peak_MB).

#include "articles/widgets/CArticleTreeView.h"
#include "bench/AnchorQueries.h"
#include "bench/PeakMemory.h"
#include "bench/QtBenchApplication.h"
#include "bench/RealisticTree.h"
#include "framework/MessageService.h"
#include "panes/OpenDatabase.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <unistd.h>

namespace {

constexpr int kLibraryNodes = 1000000;
constexpr int kSmallerLibraryNodes = 100000;  // beside the full size: an edit costs the same
constexpr int kEdits = 20;
constexpr int kFirstEdits = 5;  // each after reading the whole tree again
constexpr std::size_t kSubtrees = 5;

// The pane with its own copy of the realistic library open and painted.
struct OpenPane {
  bench::RealisticCopy copy;
  panes::OpenDatabase database;
  std::unique_ptr<CArticleTreeView> pane;
  explicit OpenPane(const std::string& name, int nodes = kLibraryNodes) : copy(nodes, name) {
    // The copy was just written: its pages, and the file system's own records of the new
    // file and of the copies removed before it, go to the disk now, not in the first timed
    // commit.
    if (const int file = ::open(copy.path().c_str(), O_RDONLY); file >= 0) {
      ::syncfs(file);
      ::close(file);
    }
    bench::qtApplication();
    pane = std::make_unique<CArticleTreeView>(database);
    const std::string file = copy.path();
    pane->SetDialogs({{}, [file](QWidget*) { return std::optional<std::string>(file); }, {}});
    pane->resize(300, 800);
    pane->show();
    pane->OnOpenArticleDatabase();
    QCoreApplication::processEvents();
  }
  void select(int id) {
    pane->Tree()->setCurrentIndex(pane->Model()->indexOfId(id));
    QCoreApplication::processEvents();
  }
  // The open label editor, or null.
  QLineEdit* labelEditor() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // editors closed before
    return pane->Tree()->viewport()->findChild<QLineEdit*>();
  }
  // Ends the label edit with a key: Escape keeps the name the node had, Enter stores the
  // editor's text.
  void endLabelEdit(Qt::Key key) {
    if (QLineEdit* editor = labelEditor()) {
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
      QCoreApplication::sendEvent(editor, &press);
    }
    QCoreApplication::processEvents();
  }
  void closeLabelEditor() { endLabelEdit(Qt::Key_Escape); }
};

// Stages below another stage that hold children, in stored order.
std::vector<int> innerStagesWithChildren(const std::vector<bench::RealisticNode>& tree) {
  std::vector<char> hasChildren(tree.size() + 1, 0);
  for (const bench::RealisticNode& node : tree) hasChildren[static_cast<std::size_t>(node.parent)] = 1;
  std::vector<int> stages;
  for (const bench::RealisticNode& node : tree)
    if (node.type == NODE_STAGE && node.parent != 0 && hasChildren[static_cast<std::size_t>(node.id)])
      stages.push_back(node.id);
  return stages;
}

// Disjoint subtrees of about `size` nodes each (within a quarter), root first.
std::vector<std::vector<int>> subtreesOfAbout(const std::vector<bench::RealisticNode>& tree, std::size_t size,
                                              std::size_t wanted) {
  const std::vector<std::vector<int>> children = bench::realisticChildren(tree);
  // Subtree sizes, children before parents: the stages' depth is at most 8, so a few
  // passes over the stages settle them.
  std::vector<std::size_t> below(tree.size() + 1, 1);
  for (int pass = 0; pass <= bench::kRealisticMaxDepth; ++pass)
    for (const bench::RealisticNode& node : tree)
      if (node.type == NODE_STAGE) {
        std::size_t total = 1;
        for (int child : children[static_cast<std::size_t>(node.id)]) total += below[static_cast<std::size_t>(child)];
        below[static_cast<std::size_t>(node.id)] = total;
      }
  std::vector<char> taken(tree.size() + 1, 0);
  std::vector<std::vector<int>> found;
  for (const bench::RealisticNode& node : tree) {
    if (found.size() == wanted) break;
    const std::size_t count = below[static_cast<std::size_t>(node.id)];
    if (node.type != NODE_STAGE || count < size - size / 4 || count > size + size / 4) continue;
    bool overlaps = taken[static_cast<std::size_t>(node.id)] != 0;
    // An ancestor of a subtree already taken would take it again.
    for (int above = node.parent; above != 0 && !overlaps; above = tree[static_cast<std::size_t>(above - 1)].parent)
      overlaps = taken[static_cast<std::size_t>(above)] != 0;
    if (overlaps) continue;
    std::vector<int> ids = bench::realisticSubtree(children, node.id);
    for (int id : ids) taken[static_cast<std::size_t>(id)] = 1;
    found.push_back(std::move(ids));
  }
  return found;
}

// Inner stages with children of the realistic tree of that size, in stored order.
std::vector<int> innerStages(benchmark::State& state) {
  return innerStagesWithChildren(bench::realisticTree(static_cast<int>(state.range(0))));
}

// What New Stage and New Article are timed on: the command, and where the stage it adds to
// lies among the inner stages (a fraction of their count, the same at every size).
struct NewNodeCommand {
  const char* name;
  void (CArticleTreeView::*command)();
  double stagePosition;
};

// The command with the label editor closed between edits, each iteration adding to the same
// stage, from the command to the new row painted with its editor open.
void newNode(benchmark::State& state, const NewNodeCommand& command) {
  OpenPane open(command.name, static_cast<int>(state.range(0)));
  const std::vector<int> stages = innerStages(state);
  const int target = stages.at(static_cast<std::size_t>(command.stagePosition * static_cast<double>(stages.size())));
  const int childrenBefore = open.pane->Model()->rowCount(open.pane->Model()->indexOfId(target));
  bench::PeakMemory memory;
  for (auto _ : state) {
    state.PauseTiming();
    open.select(target);
    state.ResumeTiming();
    (open.pane.get()->*command.command)();
    QCoreApplication::processEvents();  // the tree is painted with the editor open
    state.PauseTiming();
    open.closeLabelEditor();
    state.ResumeTiming();
  }
  const int childrenAfter = open.pane->Model()->rowCount(open.pane->Model()->indexOfId(target));
  if (childrenAfter != childrenBefore + static_cast<int>(state.iterations())) state.SkipWithError("nothing added");
  state.counters["peak_MB"] = memory.peakMegabytes();
}

void BM_NewStage_Project(benchmark::State& state) {
  newNode(state, {"new-stage", &CArticleTreeView::OnNewStage, 0.25});
}

void BM_NewArticle_Project(benchmark::State& state) {
  newNode(state, {"new-article", &CArticleTreeView::OnNewArticle, 0.5});
}

// A stage renamed in its label editor: from Enter to the name stored and painted.
void BM_Rename_Project(benchmark::State& state) {
  OpenPane open("rename", static_cast<int>(state.range(0)));
  const std::vector<int> stages = innerStages(state);
  const int target = stages.at(stages.size() * 3 / 4);
  const auto nameOf = [](std::int64_t iteration) { return QStringLiteral("Renamed %1").arg(iteration); };
  bench::PeakMemory memory;
  std::int64_t renamed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    open.select(target);
    open.pane->OnRename();
    QLineEdit* editor = open.labelEditor();
    if (editor) editor->setText(nameOf(++renamed));
    state.ResumeTiming();
    open.endLabelEdit(Qt::Key_Return);
  }
  if (open.pane->Model()->indexOfId(target).data().toString() != nameOf(renamed)) state.SkipWithError("not renamed");
  state.counters["peak_MB"] = memory.peakMegabytes();
}

// New Stage as the first edit after the tree was read and painted anew.
void BM_FirstEdit_Project(benchmark::State& state) {
  OpenPane open("first-edit", static_cast<int>(state.range(0)));
  const std::vector<int> stages = innerStages(state);
  const int target = stages.at(stages.size() / 4);
  bench::PeakMemory memory;
  for (auto _ : state) {
    state.PauseTiming();
    open.closeLabelEditor();
    if (!open.pane->ReloadTree()) state.SkipWithError("the tree could not be read");
    QCoreApplication::processEvents();
    open.select(target);
    state.ResumeTiming();
    open.pane->OnNewStage();
    QCoreApplication::processEvents();
  }
  state.counters["peak_MB"] = memory.peakMegabytes();
}

void BM_DeleteStage_Project(benchmark::State& state) {
  OpenPane open("delete-stage");
  const std::vector<int> stages = innerStagesWithChildren(bench::realisticTree(kLibraryNodes));
  framework::ScriptedMessages messages;
  bench::PeakMemory memory;
  std::size_t next = 0;
  for (auto _ : state) {
    state.PauseTiming();
    open.select(stages.at(next++ * 97));
    messages.answer(QMessageBox::Yes);
    state.ResumeTiming();
    open.pane->OnDeleteStage();
    QCoreApplication::processEvents();
  }
  if (open.pane->Model()->indexOfId(stages.front()).isValid()) state.SkipWithError("the stage is still shown");
  state.counters["peak_MB"] = memory.peakMegabytes();
}

// Runs a statement prepared once, with the ids bound in order.
struct Statement {
  sqlite3_stmt* statement = nullptr;
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &statement, nullptr); }
  ~Statement() { sqlite3_finalize(statement); }
  bool run(int first, int second = 0) {
    sqlite3_bind_int(statement, 1, first);
    sqlite3_bind_int(statement, 2, second);
    const bool done = sqlite3_step(statement) == SQLITE_DONE;
    sqlite3_reset(statement);
    return done;
  }
};

void BM_DeleteStage_Anchor(benchmark::State& state) {
  bench::RealisticCopy copy(kLibraryNodes, "delete-stage-anchor");
  const std::vector<int> stages = innerStagesWithChildren(bench::realisticTree(kLibraryNodes));
  bench::AnchorDatabase database(copy.path());
  sqlite3* db = database.handle();
  sqlite3_stmt* parentOf = nullptr;
  sqlite3_prepare_v2(db, "SELECT parent_id FROM tree_table WHERE id=?1", -1, &parentOf, nullptr);
  Statement moveUp(db, "UPDATE tree_table SET parent_id=?1 WHERE parent_id=?2");
  Statement erase(db, "DELETE FROM tree_table WHERE id=?1");
  bench::PeakMemory memory;
  std::size_t next = 0;
  for (auto _ : state) {
    const int stage = stages.at(next++ * 97);
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_bind_int(parentOf, 1, stage);
    const int parent = sqlite3_step(parentOf) == SQLITE_ROW ? sqlite3_column_int(parentOf, 0) : 0;
    sqlite3_reset(parentOf);
    const bool done = moveUp.run(parent, stage) && erase.run(stage);
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK || !done) state.SkipWithError("failed");
  }
  sqlite3_finalize(parentOf);
  state.counters["peak_MB"] = memory.peakMegabytes();
}

void BM_DeleteSelected_Project(benchmark::State& state) {
  OpenPane open("delete-selected-" + std::to_string(state.range(0)));
  const auto subtrees =
      subtreesOfAbout(bench::realisticTree(kLibraryNodes), static_cast<std::size_t>(state.range(0)), kSubtrees);
  if (subtrees.size() < kSubtrees) state.SkipWithError("too few subtrees of that size");
  framework::ScriptedMessages messages;
  bench::PeakMemory memory;
  std::size_t next = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::vector<int>& ids = subtrees.at(next++ % subtrees.size());
    open.select(ids.front());
    messages.answer(QMessageBox::Yes);
    state.ResumeTiming();
    open.pane->OnDeleteSelected();
    QCoreApplication::processEvents();
    state.PauseTiming();
    if (open.pane->Model()->indexOfId(ids.back()).isValid()) state.SkipWithError("the subtree is still shown");
    state.ResumeTiming();
  }
  state.counters["peak_MB"] = memory.peakMegabytes();
}

void BM_DeleteSelected_Anchor(benchmark::State& state) {
  bench::RealisticCopy copy(kLibraryNodes, "delete-selected-anchor-" + std::to_string(state.range(0)));
  const auto subtrees =
      subtreesOfAbout(bench::realisticTree(kLibraryNodes), static_cast<std::size_t>(state.range(0)), kSubtrees);
  bench::AnchorDatabase database(copy.path());
  if (subtrees.size() < kSubtrees) state.SkipWithError("too few subtrees of that size");
  sqlite3* db = database.handle();
  Statement eraseNode(db, "DELETE FROM tree_table WHERE id=?1");
  Statement eraseContent(db, "DELETE FROM content_table WHERE node_id=?1");
  bench::PeakMemory memory;
  std::size_t next = 0;
  for (auto _ : state) {
    bool done = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    for (int id : subtrees.at(next++ % subtrees.size())) done = eraseNode.run(id) && eraseContent.run(id) && done;
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK || !done) state.SkipWithError("failed");
  }
  state.counters["peak_MB"] = memory.peakMegabytes();
}

void edits(benchmark::internal::Benchmark* benchmark) {
  benchmark->Unit(benchmark::kMillisecond)->UseRealTime()->Arg(kLibraryNodes)->Iterations(kEdits);
}
void editsAtTwoSizes(benchmark::internal::Benchmark* benchmark) { edits(benchmark->Arg(kSmallerLibraryNodes)); }
void firstEdits(benchmark::internal::Benchmark* benchmark) {
  benchmark->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Arg(kSmallerLibraryNodes)
      ->Arg(kLibraryNodes)
      ->Iterations(kFirstEdits);
}
void subtrees(benchmark::internal::Benchmark* benchmark) {
  benchmark->Unit(benchmark::kMillisecond)->UseRealTime()->Arg(1000)->Arg(50000)->Iterations(kSubtrees);
}

BENCHMARK(BM_NewStage_Project)->Apply(editsAtTwoSizes);
BENCHMARK(BM_NewArticle_Project)->Apply(editsAtTwoSizes);
BENCHMARK(BM_Rename_Project)->Apply(editsAtTwoSizes);
BENCHMARK(BM_FirstEdit_Project)->Apply(firstEdits);
BENCHMARK(BM_DeleteStage_Project)->Apply(edits);
BENCHMARK(BM_DeleteStage_Anchor)->Apply(edits);
BENCHMARK(BM_DeleteSelected_Project)->Apply(subtrees);
BENCHMARK(BM_DeleteSelected_Anchor)->Apply(subtrees);

}  // namespace
