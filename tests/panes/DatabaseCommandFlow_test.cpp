// The panes' database flow on real book and article databases, with the pane's side (what is
// told, when the tree is read again, the progress) recorded in order by a scripted pane.

#include "panes/DatabaseCommandFlow.h"

#include "database/CSqlite3Connect.h"
#include "database/NodeRecords.h"
#include "platform/SqliteConnection.h"
#include "tests/panes/DeletionRefusals.h"
#include "tests/support/TestEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using panes::DatabaseCommandFlow;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;
using Deletion = DatabaseCommandFlow::Deletion;

// Records what the flow asks of the pane, in order.
class ScriptedPane : public DatabaseCommandFlow::Pane {
 public:
  explicit ScriptedPane(CDatabaseLayer& database) : m_database(&database) {}

  CDatabaseLayer* database() override { return m_database; }
  void tell(const QString& text) override { events.push_back("tell: " + text.toStdString()); }
  void rereadTree() override { events.push_back("reread"); }
  std::unique_ptr<DatabaseCommandFlow::Progress> startProgress(std::size_t total) override {
    events.push_back("progress of " + std::to_string(total));
    return std::make_unique<Progress>(events);
  }

  std::vector<std::string> events;

 private:
  class Progress : public DatabaseCommandFlow::Progress {
   public:
    explicit Progress(std::vector<std::string>& events) : m_events(events) {}
    void operator()(std::size_t) override {}
    void close() override {
      if (!m_closed) m_events.push_back("progress closed");
      m_closed = true;
    }

   private:
    std::vector<std::string>& m_events;
    bool m_closed = false;
  };

  CDatabaseLayer* m_database;
};

// One kind of database, with the same small tree in each: stage "Papers" (1) holding a leaf
// (2) and stage "Old" (3) with a leaf (4); stage "Specs" (5) at the top level.
struct Kind {
  const char* name;
  bool (CDatabaseLayer::*createTables)();
  int (CDatabaseLayer::*addStage)(int, const std::string&);
  int (CDatabaseLayer::*addLeaf)(int, const std::string&);
  bool (CDatabaseLayer::*deleteStage)(int);
  bool (CDatabaseLayer::*deleteNodes)(const std::vector<int>&, const CDatabaseLayer::DeletionProgress&);
};

const Kind kKinds[] = {
    {"books", &CDatabaseLayer::CreateBookTables, &CDatabaseLayer::AddBookStage, &CDatabaseLayer::AddBook,
     &CDatabaseLayer::DeleteBookStage, &CDatabaseLayer::DeleteBookNodes},
    {"articles", &CDatabaseLayer::CreateArticleTables, &CDatabaseLayer::AddArticleStage, &CDatabaseLayer::AddArticle,
     &CDatabaseLayer::DeleteArticleStage, &CDatabaseLayer::DeleteArticleNodes},
};

struct Library {
  std::filesystem::path path;
  CSqlite3Connect database;
  ScriptedPane pane{database};
  DatabaseCommandFlow flow{pane};

  explicit Library(const Kind& kind) : path(qvtest::freshFolder() / "library.db") {
    EXPECT_TRUE(database.Create(path.string(), {}, {}, {}));
    EXPECT_TRUE((database.*kind.createTables)());
    EXPECT_EQ((database.*kind.addStage)(0, "Papers"), 1);
    EXPECT_EQ((database.*kind.addLeaf)(1, "paper"), 2);
    EXPECT_EQ((database.*kind.addStage)(1, "Old"), 3);
    EXPECT_EQ((database.*kind.addLeaf)(3, "old"), 4);
    EXPECT_EQ((database.*kind.addStage)(0, "Specs"), 5);
  }
  // "Papers" as the tree shows it, in the stage `parent` (nothing: the top level).
  static DatabaseCommandFlow::ShownNode papers(std::optional<QString> parent = std::nullopt) {
    return {1, QStringLiteral("Papers"), std::move(parent), {1, 2, 3, 4}};
  }
  DatabaseCommandFlow::BulkDeletion deleteNodes(const Kind& kind, std::vector<int> ids) {
    return [&kind, ids](CDatabaseLayer& db, const auto& progress) { return (db.*kind.deleteNodes)(ids, progress); };
  }
  int stored() {
    platform::SqliteConnection reader;
    reader.open(path);
    return reader.scalarInt("SELECT count(*) FROM tree_table;");
  }
};

}  // namespace

// A refused bulk deletion: its progress is down before the failure is told, the tree is read
// again after, and nothing was deleted.
TEST(DatabaseCommandFlow, ARefusedSubtreeDeletionTakesItsProgressDownBeforeSayingSo) {
  for (const Kind& kind : kKinds) {
    for (const qvtest::DeletionRefusal& refusal : qvtest::deletionRefusals()) {
      SCOPED_TRACE(std::string(kind.name) + ": " + refusal.what);
      Library library(kind);
      library.database.SetBusyTimeout(std::chrono::milliseconds(50));
      platform::SqliteConnection other;
      other.open(library.path);
      refusal.setUp(other);
      const Deletion deletion =
          library.flow.StoreSubtreeDeletion(Library::papers(), library.deleteNodes(kind, {1, 2, 3, 4}));
      other.close();
      EXPECT_EQ(deletion, Deletion::NotDone);
      EXPECT_THAT(library.pane.events,
                  ElementsAre("progress of 4", "progress closed",
                              StartsWith("tell: The database did not store the deletion"), "reread"));
      EXPECT_EQ(library.stored(), 5);
    }
  }
}

// Another program stored a stage with a leaf below "Papers" after the tree was read: both
// deletions keep those two nodes, under the parent "Papers" had, and say so once the tree
// was read again; a deletion that met no such node leaves the tree to the pane.
TEST(DatabaseCommandFlow, DeletionsSayWhatAnotherProgramAddedBelowTheNodeAndWhereItWent) {
  for (const Kind& kind : kKinds) {
    for (const bool wholeSubtree : {true, false}) {
      for (const int added : {0, 1, 2}) {
        SCOPED_TRACE(std::string(kind.name) + (wholeSubtree ? ", subtree" : ", stage") + ", " +
                     std::to_string(added) + " nodes added elsewhere");
        Library library(kind);
        // "Papers" under "Specs" in the file and in the tree, so the nodes stay in a stage.
        {
          platform::SqliteConnection other;
          other.open(library.path);
          ASSERT_EQ(other.execute("UPDATE tree_table SET parent_id = 5 WHERE id = 1;"), 0);
        }
        if (added > 0) {
          CSqlite3Connect other;
          ASSERT_TRUE(other.Open(library.path.string(), {}, {}, {}));
          ASSERT_EQ((other.*kind.addStage)(3, "Added"), 6);
          if (added > 1) {
            ASSERT_EQ((other.*kind.addLeaf)(6, "added"), 7);
          }
        }
        const DatabaseCommandFlow::ShownNode papers = Library::papers(QStringLiteral("Specs"));
        const Deletion deletion =
            wholeSubtree ? library.flow.StoreSubtreeDeletion(papers, library.deleteNodes(kind, {1, 2, 3, 4}))
                         : library.flow.StoreStageDeletion(papers, kind.deleteStage);
        if (added == 0) {
          EXPECT_EQ(deletion, Deletion::Done);
          EXPECT_THAT(library.pane.events, testing::Not(testing::Contains("reread")));
          continue;
        }
        EXPECT_EQ(deletion, Deletion::DoneReread);
        ASSERT_GE(library.pane.events.size(), 2u);
        EXPECT_EQ(library.pane.events[library.pane.events.size() - 2], "reread");
        EXPECT_EQ(library.pane.events.back(),
                  std::string("tell: Another program had added ") + (added == 1 ? "1 node" : "2 nodes") +
                      " below \"Papers\" that the tree did not show. They were kept and are now in the stage "
                      "\"Specs\". The tree now shows what the database holds.");
        EXPECT_EQ(library.stored(), (wholeSubtree ? 1 : 4) + added);
      }
    }
  }
}

// A label edit that finds its node gone gives its notice (and the tree read again) only once
// no command runs: a command that ends such an edit before it starts meets the new tree, and
// one that is running is never given a tree read again under it.
TEST(DatabaseCommandFlow, AGoneNoticeFromALabelEditWaitsUntilNoCommandRuns) {
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    Library library(kind);
    {
      platform::SqliteConnection other;
      other.open(library.path);
      ASSERT_EQ(other.execute("DELETE FROM tree_table WHERE id = 5;"), 0);
    }
    EXPECT_FALSE(library.flow.NoteIfGoneAfterEdit(1, QStringLiteral("Papers"), DatabaseCommandFlow::kStageGoneText));
    library.flow.DeliverPendingNotice();
    EXPECT_TRUE(library.pane.events.empty());
    {
      const DatabaseCommandFlow::RunningCommand outer(library.flow);
      EXPECT_TRUE(library.flow.NoteIfGoneAfterEdit(5, QStringLiteral("Specs"), DatabaseCommandFlow::kStageGoneText));
      {
        const DatabaseCommandFlow::RunningCommand inner(library.flow);
        library.flow.DeliverPendingNotice();
      }
      EXPECT_TRUE(library.pane.events.empty());
    }
    EXPECT_THAT(library.pane.events, ElementsAre(StartsWith("tell: The stage \"Specs\" is no longer in the database"),
                                                 "reread"));
    // Given once.
    library.flow.DeliverPendingNotice();
    EXPECT_EQ(library.pane.events.size(), 2u);
  }
}
