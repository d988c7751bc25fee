// The book pane's editing commands on real book databases: new stages and books, the three
// deletes, renaming stages, and Find.
#include "books/widgets/CBookTreeView.h"
#include "database/CSqlite3Connect.h"
#include "framework/MessageService.h"
#include "panes/COfficeTreeCtrl.h"
#include "platform/SqliteConnection.h"
#include "resources/ResourceIds.h"
#include "tests/books/widgets/BookPaneRig.h"
#include "tests/books/widgets/BookTests.h"
#include "tests/panes/LabelEditLeftOpen.h"
#include "tests/panes/RealMessageBox.h"
#include "tests/panes/ResultListAccess.h"
#include "tests/support/TestEnvironment.h"

#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidgetItem>

#include <chrono>
#include <filesystem>

using booktest::BookPaneRig;
using booktest::NodeSpec;
using framework::ScriptedMessages;
namespace fs = std::filesystem;

namespace {

constexpr int kStage = NODE_STAGE;
constexpr int kBook = NODE_LEAF;

// A library of real files: "Papers" (1) with "Net.PDF" (2) and stage "Old" (3) holding
// "old.txt" (4); "Specs" (5) with "rfc2616.txt" (6); top-level book "readme" (7).
struct Library {
  // Members are built in this order: `path` needs `folder`. They are destroyed in reverse, so the
  // rig and its open database go before the paths they came from.
  fs::path folder = qvtest::freshFolder();
  fs::path path = folder / "library.bdb";
  BookPaneRig rig;
  Library() {
    for (const char* name : {"Net.PDF", "old.txt", "rfc2616.txt", "readme"}) booktest::touch(folder / "files" / name);
    // The first number in each row is the parent's id, and ids are given in row order from 1, so a
    // parent must stand before its children: "old.txt" names 3, the third row. A row put in the
    // middle would shift the ids the tests use.
    booktest::makeBookDatabase(path, {{0, kStage, "Papers"},
                                      {1, kBook, file("Net.PDF")},
                                      {1, kStage, "Old"},
                                      {3, kBook, file("old.txt")},
                                      {0, kStage, "Specs"},
                                      {5, kBook, file("rfc2616.txt")},
                                      {0, kBook, file("readme")}});
    rig.open(path);
  }
  // Only builds the path; a test that adds a new name makes the file itself.
  std::string file(const char* name) const { return (folder / "files" / name).string(); }
  // Makes each write of the pane fail while its reads still work. The lock lasts until the caller
  // rolls back or closes `locker`.
  void lock(platform::SqliteConnection& locker) {
    // The short wait lets a refused write give up after 50 ms. The reference cast throws if the
    // pane's database is not the SQLite one.
    dynamic_cast<CSqlite3Connect&>(*rig.pane->GetDatabase()).SetBusyTimeout(std::chrono::milliseconds(50));
    locker.open(path);
    // BEGIN IMMEDIATE takes SQLite's single write lock at once, without waiting for a first
    // change.
    QCOMPARE(locker.execute("BEGIN IMMEDIATE;"), 0);
  }
};

// "Old" and "Specs" hold a book each but stand here without brackets, because neither has been
// expanded.
const QString kLibraryOutline = QStringLiteral("Papers[Net.PDF Old] Specs readme");

QStringList resultTexts(const BookPaneRig& rig) {
  const qvtest::ResultList table(rig.results);
  QStringList texts;
  for (int row = 0; row < table.rowCount(); ++row) texts << table.item(row, 0).text();
  return texts;
}

}  // namespace

// Qt Test runs each private slot as a test of its own, and the tests share no state: each makes
// its own files, database and pane. A new test only has to be another private slot. A failed
// QCOMPARE or QVERIFY returns from the function it stands in.
class BookEditingTest : public QObject {
  Q_OBJECT
 private slots:
  void newStageGoesLastUnderTheTargetAndIsSelectedButNotExpanded() {
    Library library;
    BookPaneRig& rig = library.rig;
    rig.select("Net.PDF");  // a book: its stage is the target
    rig.run(res::ID_BOOK_NEW_STAGE);
    QCOMPARE(rig.outline(), QStringLiteral("Papers[Net.PDF Old NewStage] Specs readme"));
    QCOMPARE(rig.pane->Tree()->currentItem()->text(0), QStringLiteral("NewStage"));
    // The new stage is only selected; no label editor opens on it, so a rename has to be asked
    // for.
    QVERIFY(rig.labelEditor() == nullptr);
    rig.select("readme");  // a top-level book: the top level
    rig.run(res::ID_BOOK_NEW_STAGE);
    rig.select("Specs");  // a stage never expanded: it shows what it stores, then the new stage
    rig.run(res::ID_BOOK_NEW_STAGE);
    QVERIFY(!rig.item("Specs")->isExpanded());
    rig.item("Specs")->setExpanded(true);
    QCOMPARE(rig.outline(), QStringLiteral("Papers[Net.PDF Old NewStage] Specs[rfc2616.txt NewStage] readme NewStage"));
    // The stored outline is in id order, so the three new stages come last as 8, 9 and 10, with
    // the parents 1, 0 and 5: the stage of the selected book, the top level, and the selected
    // stage.
    QCOMPARE(booktest::storedOutline(library.path),
             std::string("Papers(0) Net.PDF(1) Old(1) old.txt(3) Specs(0) rfc2616.txt(5) readme(0) NewStage(1) "
                         "NewStage(0) NewStage(5)"));
    QCOMPARE(rig.pane->Records().size(), std::size_t(10));
  }

  void newBookGoesBesideTheSelectedBookAndExpandsItsStage() {
    Library library;
    BookPaneRig& rig = library.rig;
    // Collapsed first, so that finding it expanded afterwards can only be the work of the command.
    rig.item("Papers")->setExpanded(false);
    rig.select("Net.PDF");
    const fs::path added = library.folder / "files" / "added.chm";
    booktest::touch(added);
    // The rig hands this path to the command in place of a file dialog; an empty optional, as
    // further down, is a cancelled dialog.
    rig.bookPath = added.string();
    rig.run(res::ID_BOOK_NEW_BOOK);
    QCOMPARE(rig.outline(), QStringLiteral("Papers[Net.PDF Old added.chm] Specs readme"));
    QVERIFY(rig.item("Papers")->isExpanded());
    QCOMPARE(rig.pane->Tree()->currentItem(), rig.item("added.chm"));
    QCOMPARE(rig.pane->Records().back().path_name, added.string());
    // A stage without children gains its button with its first book.
    rig.select("Old");
    rig.item("Old")->setExpanded(true);
    rig.select("old.txt");
    ScriptedMessages messages;
    rig.run(res::ID_BOOK_DELETE_BOOK);  // No is the default: nothing happens
    QVERIFY(rig.item("old.txt") != nullptr);
    // A cancelled dialog adds nothing.
    rig.bookPath.reset();
    rig.run(res::ID_BOOK_NEW_BOOK);
    // Seven from the library and added.chm: neither the declined deletion nor the cancelled dialog
    // has changed the records.
    QCOMPARE(rig.pane->Records().size(), std::size_t(8));
  }

  void aStageNeverExpandedShowsEveryStoredChildBesideTheNewOne() {
    const struct {
      int command;
      const char* added;
    } cases[] = {{res::ID_BOOK_NEW_STAGE, "NewStage"}, {res::ID_BOOK_NEW_BOOK, "added.chm"}};
    for (const auto& c : cases) {
      Library library;
      // The stage's stored book has no item yet. If the command added just the new item, the stage
      // would seem complete with that one child and rfc2616.txt would stay hidden, to be deleted
      // later without the user having seen it.
      BookPaneRig& rig = library.rig;
      booktest::touch(library.folder / "files" / "added.chm");
      rig.bookPath = library.file("added.chm");
      rig.select("Specs");
      rig.run(c.command);
      rig.item("Specs")->setExpanded(true);
      const QString shown = QStringLiteral("Specs[rfc2616.txt %1]").arg(QString::fromLatin1(c.added));
      QVERIFY2(rig.outline().contains(shown), qPrintable(rig.outline()));
      // What the stage shows is what Delete Selected deletes, and nothing else.
      rig.select("Specs");
      ScriptedMessages messages;
      messages.answer(QMessageBox::Yes);
      rig.run(res::ID_BOOK_DELETE_SELECTED);
      QCOMPARE(rig.outline(), QStringLiteral("Papers[Net.PDF Old] readme"));
      // "Specs", its old book and the node just added are gone from the file, and the nodes
      // outside it have kept their ids and parents.
      QCOMPARE(booktest::storedOutline(library.path), std::string("Papers(0) Net.PDF(1) Old(1) old.txt(3) readme(0)"));
    }
  }

  void addsTheDatabaseRefusesShowAMessageAndNoItem() {
    Library library;
    BookPaneRig& rig = library.rig;
    platform::SqliteConnection locker;
    // From here on the pane can read its database but not change it.
    library.lock(locker);
    rig.select("Papers");
    rig.bookPath = library.file("readme");
    ScriptedMessages messages;
    rig.run(res::ID_BOOK_NEW_STAGE);
    rig.run(res::ID_BOOK_NEW_BOOK);
    // One message for each command, in order, with its own wording for stages and books.
    QCOMPARE(messages.texts(), (QStringList{QStringLiteral("The new stage could not be added to the database."),
                                            QStringLiteral("The new book could not be added to the database.")}));
    QCOMPARE(messages.shown().back().icon, framework::MessageIcon::Error);
    QCOMPARE(rig.outline(), kLibraryOutline);
    // A refused node must not stay in the records either, or the pane would hold one the file
    // lacks.
    QCOMPARE(rig.pane->Records().size(), std::size_t(7));
    QCOMPARE(rig.pane->Tree()->currentItem(), rig.item("Papers"));
  }

  void noNodeIsAddedUnderAStageAnotherProgramDeleted() {
    for (int command : {res::ID_BOOK_NEW_STAGE, res::ID_BOOK_NEW_BOOK}) {
      Library library;
      BookPaneRig& rig = library.rig;
      rig.select("Old");
      rig.bookPath = library.file("readme");
      {
        CSqlite3Connect other;
        QVERIFY(other.Open(library.path.string(), {}, {}, {}));
        // Deletes the stage alone; its book moves up to "Papers", which is why old.txt has the
        // parent 1 below.
        QVERIFY(other.DeleteBookStage(3));
      }
      ScriptedMessages messages;
      rig.run(command);
      // Without a look at the parent the database would accept the new node under id 3, where no
      // stage is left to show it.
      QCOMPARE(messages.texts(),
               QStringList{QStringLiteral("The stage \"Old\" is no longer in the database: another program deleted it. "
                                          "Nothing was added; the tree now shows what the database holds.")});
      QCOMPARE(booktest::storedOutline(library.path),
               std::string("Papers(0) Net.PDF(1) old.txt(1) Specs(0) rfc2616.txt(5) readme(0)"));
      QVERIFY(rig.item("Old") == nullptr);
      // One less than the library's seven: the tree was read again, and "Old" is gone from the
      // records too.
      QCOMPARE(rig.pane->Records().size(), std::size_t(6));
    }
  }

  void deletionsTheDatabaseRefusesKeepTheirItemsAndSaySo() {
    Library library;
    BookPaneRig& rig = library.rig;
    platform::SqliteConnection locker;
    library.lock(locker);
    for (const char* name : {"Net.PDF", "Old", "Specs"}) {
      rig.select(name);
      ScriptedMessages messages;
      messages.answer(QMessageBox::Yes);
      rig.run(QString::fromLatin1(name) == QLatin1String("Net.PDF") ? res::ID_BOOK_DELETE_BOOK
                                                                    : res::ID_BOOK_DELETE_SELECTED);
      // The first message is the question and the second the error.
      QCOMPARE(messages.texts().size(), 2);
      QCOMPARE(messages.shown().back().icon, framework::MessageIcon::Error);
      QCOMPARE(rig.outline(), kLibraryOutline);
    }
    // Ends the locker's transaction, so that what is read next is the file as the pane's refused
    // deletions left it.
    locker.execute("ROLLBACK;");
    locker.close();
    QCOMPARE(booktest::storedOutline(library.path),
             std::string("Papers(0) Net.PDF(1) Old(1) old.txt(3) Specs(0) rfc2616.txt(5) readme(0)"));
  }

  void deletionsATriggerRefusesKeepTheirItemsAndSaySo() {
    const struct {
      const char* selected;
      int command;
    } cases[] = {{"Net.PDF", res::ID_BOOK_DELETE_BOOK}, {"Old", res::ID_BOOK_DELETE_STAGE}};
    for (const auto& c : cases) {
      Library library;
      BookPaneRig& rig = library.rig;
      {
        platform::SqliteConnection writer;
        writer.open(library.path);
        // RAISE(ABORT) makes the DELETE statement fail and undoes what that statement did. Unlike
        // a lock it lets the pane begin its work, so the refusal comes in the middle of the
        // deletion.
        writer.execute("CREATE TRIGGER refuse BEFORE DELETE ON tree_table BEGIN SELECT RAISE(ABORT, 'no'); END;");
      }
      rig.select(c.selected);
      ScriptedMessages messages;
      messages.answer(QMessageBox::Yes);
      rig.run(c.command);
      QCOMPARE(messages.texts().size(), 2);
      QVERIFY2(messages.texts().back().contains(QStringLiteral("did not store the deletion")), c.selected);
      QCOMPARE(messages.shown().back().icon, framework::MessageIcon::Error);
      // The tree shows what the file holds.
      QVERIFY2(rig.item(c.selected) != nullptr, qPrintable(rig.outline()));
      // For "Old" this also shows that old.txt still has the parent 3: the move of the children
      // and the deletion of their stage are kept or dropped together.
      QCOMPARE(booktest::storedOutline(library.path),
               std::string("Papers(0) Net.PDF(1) Old(1) old.txt(3) Specs(0) rfc2616.txt(5) readme(0)"));
    }
  }

  void deleteBookAsksWithItsNameKeepsTheFileAndDropsItsResults() {
    Library library;
    BookPaneRig& rig = library.rig;
    // "t" is in Net.PDF, old.txt and rfc2616.txt but not in readme, so the results start with
    // three of the four books.
    rig.findText = QStringLiteral("t");
    rig.run(res::ID_BOOK_FIND);
    QCOMPARE(resultTexts(rig), (QStringList{"Net.PDF", "old.txt", "rfc2616.txt"}));
    rig.select("Net.PDF");
    ScriptedMessages messages;
    messages.answer(QMessageBox::Yes);
    rig.run(res::ID_BOOK_DELETE_BOOK);
    QCOMPARE(messages.texts(),
             QStringList{QStringLiteral(
                 "Do you want to delete the book \"Net.PDF\"? It cannot be recovered if has been deleted.")});
    // Pressing Return without reading must not delete anything.
    QCOMPARE(messages.shown().back().defaultButton, QMessageBox::No);
    QCOMPARE(rig.outline(), QStringLiteral("Papers[Old] Specs readme"));
    // Only the entry in the database goes; the book's file is the user's and stays.
    QVERIFY(fs::exists(library.file("Net.PDF")));
    QCOMPARE(booktest::storedOutline(library.path),
             std::string("Papers(0) Old(1) old.txt(3) Specs(0) rfc2616.txt(5) readme(0)"));
    // Its row leaves the results at once, and a new Find does not list it either.
    QCOMPARE(resultTexts(rig), (QStringList{"old.txt", "rfc2616.txt"}));
    // Each result pairs an id with its title. After the row for id 2 has gone the first is 4,
    // old.txt, so ids and visible rows have moved up together and a row still opens its own book.
    QCOMPARE(rig.results->Results().front().first, 4);
    QCOMPARE(rig.pane->Records().size(), std::size_t(6));
    rig.findText = QStringLiteral("net");
    rig.run(res::ID_BOOK_FIND);
    QVERIFY(resultTexts(rig).isEmpty());
  }

  void deletionsDropTheirRowsFromTheResults() {
    struct Case {
      const char* what;
      const char* selected;
      int command;
      QStringList rowsLeft;
    };
    // "Papers" takes two rows with it, its own Net.PDF and old.txt from the nested "Old". Deleting
    // just the stage "Old" removes no book, so the four rows stay.
    const Case cases[] = {
        {"a whole stage", "Papers", res::ID_BOOK_DELETE_SELECTED, {"rfc2616.txt", "readme"}},
        {"a stage whose children move up",
         "Old",
         res::ID_BOOK_DELETE_STAGE,
         {"Net.PDF", "old.txt", "rfc2616.txt", "readme"}},
        {"a book", "readme", res::ID_BOOK_DELETE_BOOK, {"Net.PDF", "old.txt", "rfc2616.txt"}},
    };
    for (const Case& c : cases) {
      Library library;
      BookPaneRig& rig = library.rig;
      rig.item("Old")->setExpanded(true);
      // An empty text matches each book whose file exists, so the results begin with all four.
      rig.findText = QString();
      rig.run(res::ID_BOOK_FIND);
      rig.select(c.selected);
      ScriptedMessages messages;
      messages.answer(QMessageBox::Yes);
      rig.run(c.command);
      QVERIFY2(resultTexts(rig) == c.rowsLeft, c.what);
      // Every row left still opens a stored book.
      for (const auto& [id, title] : rig.results->Results())
        QVERIFY2(booktest::storedOutline(library.path).find(title) != std::string::npos, c.what);
    }
  }

  void deleteStageOfAnEmptyStageDropsTheItemAndOfAFullOneMovesItsChildrenUp() {
    Library library;
    BookPaneRig& rig = library.rig;
    rig.select("Old");
    ScriptedMessages messages;
    messages.answer(QMessageBox::Yes);
    rig.run(res::ID_BOOK_DELETE_STAGE);
    QCOMPARE(messages.texts().front(),
             QStringLiteral("Do you want to delete the stage \"Old\" ? It cannot be recovered if has been deleted."));
    // "Old" is not empty, so its book takes its place below "Papers".
    QCOMPARE(rig.outline(), QStringLiteral("Papers[Net.PDF old.txt] Specs readme"));  // reloaded
    rig.select("Specs");
    // The new stage becomes the selected item, so the deletion that follows acts on it with no
    // further select.
    rig.run(res::ID_BOOK_NEW_STAGE);
    messages.answer(QMessageBox::Yes);
    rig.run(res::ID_BOOK_DELETE_STAGE);  // the new, empty stage
    QCOMPARE(rig.outline(), QStringLiteral("Papers[Net.PDF old.txt] Specs[rfc2616.txt] readme"));
    // Its parent has its one stored child again, so it keeps its button.
    QCOMPARE(rig.item("Specs")->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
  }

  // Another program deleted the stage, on its own (its book moved up there) or with its
  // book: Delete Stage says so and shows what the file holds, with no node left that is not
  // stored.
  void deleteStageOfAStageAnotherProgramDeletedSaysSoAndShowsTheFile() {
    // The two cases differ in what is left of the book: deleting the stage alone moves old.txt up
    // to "Papers", while deleting both nodes leaves nothing to move.
    const struct {
      const char* what;
      std::function<bool(CDatabaseLayer&)> deleteElsewhere;
      const char* outline;
    } cases[] = {
        {"the stage alone", [](CDatabaseLayer& other) { return other.DeleteBookStage(3); },
         "Papers[Net.PDF old.txt] Specs readme"},
        {"the stage with its book",
         [](CDatabaseLayer& other) {
           return other.DeleteBookNodes({3, 4}, {});
         },
         "Papers[Net.PDF] Specs readme"},
    };
    for (const auto& c : cases) {
      Library library;
      BookPaneRig& rig = library.rig;
      {
        CSqlite3Connect other;
        QVERIFY(other.Open(library.path.string(), {}, {}, {}));
        QVERIFY(c.deleteElsewhere(other));
      }
      // Taken after the other program's deletion and before the pane's command, so the comparison
      // at the end shows that the command wrote nothing.
      const std::string stored = booktest::storedOutline(library.path);
      rig.select("Old");
      ScriptedMessages messages;
      messages.answer(QMessageBox::Yes);
      rig.run(res::ID_BOOK_DELETE_STAGE);
      QVERIFY2(messages.texts().size() == 2, c.what);
      QCOMPARE(messages.texts().back(),
               QStringLiteral("The stage \"Old\" is no longer in the database: another program deleted it. The tree "
                              "now shows what the database holds."));
      QCOMPARE(messages.shown().back().icon, framework::MessageIcon::Error);
      QVERIFY2(rig.outline() == QString::fromLatin1(c.outline), qPrintable(rig.outline()));
      // As many records as stored books and stages: the pane keeps none of the nodes it read
      // before.
      QVERIFY2(rig.pane->Records().size() == booktest::storedBooks(library.path).size(), c.what);
      QVERIFY2(booktest::storedOutline(library.path) == stored, c.what);
    }
  }

  void renameOfAStageAnotherProgramDeletedSaysSoAndShowsTheFile() {
    Library library;
    BookPaneRig& rig = library.rig;
    {
      CSqlite3Connect other;
      QVERIFY(other.Open(library.path.string(), {}, {}, {}));
      // Takes the stage and its book, so the tree still shows an "Old" that the file no longer has
      // when the edit begins.
      QVERIFY(other.DeleteBookNodes({3, 4}, {}));
    }
    rig.select("Old");
    ScriptedMessages messages;
    rig.run(res::ID_BOOK_RENAME);
    rig.finishEdit(QStringLiteral("Renamed"), Qt::Key_Return);
    // Runs what the end of the edit left waiting in the event loop, so that the checks see the
    // final tree.
    QCoreApplication::processEvents();
    QCOMPARE(messages.texts(),
             QStringList{QStringLiteral("The stage \"Old\" is no longer in the database: another program deleted it. "
                                        "The tree now shows what the database holds.")});
    QCOMPARE(rig.outline(), QStringLiteral("Papers[Net.PDF] Specs readme"));
    // The new label has not been written anywhere; a rename must not bring a deleted stage back.
    QCOMPARE(booktest::storedOutline(library.path),
             std::string("Papers(0) Net.PDF(1) Specs(0) rfc2616.txt(5) readme(0)"));
  }

  // A rename left open on a stage another program deleted, then a deletion: its question is a
  // real modal box, which takes the focus from the label editor and so ends the edit. The
  // deletion never acts on a tree read again meanwhile, and the other stage stays.
  void aRenameLeftOpenOnAStageAnotherProgramDeletedThenADeletionKeepsTheOtherStage() {
    // Both commands ask first, so the edit ends while either of them is waiting for its answer.
    for (const int command : {res::ID_BOOK_DELETE_STAGE, res::ID_BOOK_DELETE_SELECTED}) {
      const fs::path folder = qvtest::freshFolder();
      booktest::touch(folder / "old.txt");
      booktest::touch(folder / "paper.pdf");
      const fs::path path = folder / "two.bdb";
      // "Old" is 1 with its book 2, "Papers" is 3 with its book 4. "Papers" is the one stage left
      // after the other program's change, so a deletion that took whatever is selected in the
      // reloaded tree could hit it.
      booktest::makeBookDatabase(path, {{0, kStage, "Old"},
                                        {1, kBook, (folder / "old.txt").string()},
                                        {0, kStage, "Papers"},
                                        {3, kBook, (folder / "paper.pdf").string()}});
      BookPaneRig rig;
      rig.open(path);
      {
        platform::SqliteConnection other;
        other.open(path);
        QCOMPARE(other.execute("DELETE FROM tree_table WHERE id IN (1, 2);"), 0);
      }
      rig.select("Old");
      // Returns a text that says what went wrong, or an empty one when the editor is open and
      // holds the new label.
      const QString editorProblem = qvtest::leaveARenameOpen(rig, res::ID_BOOK_RENAME, QStringLiteral("Renamed"));
      QVERIFY2(editorProblem.isEmpty(), qPrintable(editorProblem));

      ScriptedMessages messages;
      qvtest::RealBoxSeen seen;
      // An answer given without a window would leave the focus in the label editor, and the edit
      // would not end in the middle of the command.
      qvtest::answerWithRealBoxes(messages, seen, QMessageBox::Yes);
      rig.run(command);
      QCoreApplication::processEvents();

      const QString what = QStringLiteral("command %1").arg(command);
      QVERIFY2(booktest::storedOutline(path) == "Papers(0) paper.pdf(3)", qPrintable(what));
      QVERIFY2(rig.item("Papers") != nullptr, qPrintable(what));
      rig.item("Papers")->setExpanded(true);
      QVERIFY2(rig.outline() == QStringLiteral("Papers[paper.pdf]"), qPrintable(what + ": " + rig.outline()));
      // Only this message is counted, since the deletion's question may be among the texts as
      // well. It must come once, although both the rename and the deletion concern the stage that
      // is gone.
      const QStringList gone = messages.texts().filter(QStringLiteral("is no longer in the database"));
      QVERIFY2(gone == QStringList{QStringLiteral("The stage \"Old\" is no longer in the database: another "
                                                  "program deleted it. The tree now shows what the database holds.")},
               qPrintable(what + ": " + messages.texts().join('|')));
    }
  }

  // Another program added a book and a stage (holding a book) under "Papers" after the tree
  // was read. Both deletions keep those nodes, which end at the top level; the tree shows
  // them there and the user is told how many there were and where they went.
  void deletionsOfAStageAnotherProgramAddedToShowWhereTheAddedNodesWent() {
    // The lists follow id order. Deleting the stage alone also brings up its known children,
    // Net.PDF (2) and Old (3), ahead of Specs (5); deleting the selection removes them, and only
    // the added nodes come up.
    const struct {
      int command;
      QStringList topLevel;
    } cases[] = {
        {res::ID_BOOK_DELETE_SELECTED,
         {QStringLiteral("Specs"), QStringLiteral("readme"), QStringLiteral("extra.txt"), QStringLiteral("Added")}},
        {res::ID_BOOK_DELETE_STAGE,
         {QStringLiteral("Net.PDF"), QStringLiteral("Old"), QStringLiteral("Specs"), QStringLiteral("readme"),
          QStringLiteral("extra.txt"), QStringLiteral("Added")}},
    };
    for (const auto& c : cases) {
      Library library;
      BookPaneRig& rig = library.rig;
      {
        CSqlite3Connect other;
        QVERIFY(other.Open(library.path.string(), {}, {}, {}));
        // The library ends at id 7, so the new nodes are 8, 9 and 10. The checks matter because 9
        // is used as the parent of the last one.
        QCOMPARE(other.AddBook(1, library.file("extra.txt")), 8);
        QCOMPARE(other.AddBookStage(1, "Added"), 9);
        QCOMPARE(other.AddBook(9, library.file("more.txt")), 10);
      }
      rig.select("Papers");
      ScriptedMessages messages;
      messages.answer(QMessageBox::Yes);
      rig.run(c.command);
      const QString what = QStringLiteral("command %1").arg(c.command);
      QStringList shown;
      // Only the top level is read, so it makes no difference which stages are expanded after the
      // reload.
      for (int i = 0; i < rig.pane->Tree()->topLevelItemCount(); ++i)
        shown << rig.pane->Tree()->topLevelItem(i)->text(0);
      QVERIFY2(shown == c.topLevel, qPrintable(what + ": " + shown.join(' ')));
      QVERIFY2(rig.pane->Records().size() == booktest::storedBooks(library.path).size(), qPrintable(what));
      QVERIFY2(messages.texts().size() == 2, qPrintable(what + ": " + messages.texts().join('|')));
      // The count is 3 although two nodes appear at the top: more.txt stays inside "Added" and
      // comes along with it.
      QVERIFY2(messages.texts().back().startsWith(QStringLiteral(
                   "Another program had added 3 nodes below \"Papers\" that the tree did not show. They were kept "
                   "and are now at the top level.")),
               qPrintable(what + ": " + messages.texts().back()));
    }
  }

  void renameChangesStagesOnlyAndKeepsTheLabelTheDatabaseRefuses() {
    Library library;
    BookPaneRig& rig = library.rig;
    rig.select("Net.PDF");
    QVERIFY(!rig.enabled(res::ID_BOOK_RENAME));
    QVERIFY(!(rig.item("Net.PDF")->flags() & Qt::ItemIsEditable));
    // F2 reaches the tree without passing through the command, so the disabled command alone would
    // not stop an edit; the missing item flag does.
    QTest::keyClick(rig.pane->Tree(), Qt::Key_F2);
    QVERIFY(rig.labelEditor() == nullptr);

    rig.select("Old");
    rig.run(res::ID_BOOK_RENAME);
    // Quotes, a dash beyond ASCII and "%s" must come back as they were typed: the label is neither
    // part of an SQL text nor a format string.
    rig.finishEdit(QStringLiteral("Archiv – \"alt\" %s"), Qt::Key_Return);
    // Reached by position, since its name has changed: "Old" was the second child of "Papers",
    // after Net.PDF.
    QCOMPARE(rig.item("Papers")->child(1)->text(0), QStringLiteral("Archiv – \"alt\" %s"));
    rig.run(res::ID_BOOK_RENAME);
    rig.finishEdit(QString(), Qt::Key_Return);  // empty: kept
    rig.run(res::ID_BOOK_RENAME);
    rig.finishEdit(QStringLiteral("Cancelled"), Qt::Key_Escape);
    QCOMPARE(rig.item("Papers")->child(1)->text(0), QStringLiteral("Archiv – \"alt\" %s"));

    platform::SqliteConnection locker;
    library.lock(locker);
    rig.run(res::ID_BOOK_RENAME);
    rig.finishEdit(QStringLiteral("Refused"), Qt::Key_Return);
    // The label on screen goes back to the stored one when the write fails, so the tree never
    // shows a name the file does not have.
    QCOMPARE(rig.item("Papers")->child(1)->text(0), QStringLiteral("Archiv – \"alt\" %s"));
    locker.execute("ROLLBACK;");
    locker.close();
    // Read from the file once the lock is gone: the one accepted name is there, still below
    // "Papers", and the empty, cancelled and refused ones are not.
    QVERIFY(booktest::storedOutline(library.path).find("Archiv – \"alt\" %s(1)") != std::string::npos);
  }

  void deleteSelectedRemovesTheWholeSubtreeInOneGo() {
    Library library;
    BookPaneRig& rig = library.rig;
    rig.select("Papers");
    ScriptedMessages messages;
    messages.answer(QMessageBox::Yes);
    rig.run(res::ID_BOOK_DELETE_SELECTED);
    QCOMPARE(messages.texts().front(),
             QStringLiteral("Are you sure to delete the selected node and all its children, as this can not be "
                            "recovered ?"));
    QCOMPARE(rig.outline(), QStringLiteral("Specs readme"));
    QCOMPARE(booktest::storedOutline(library.path), std::string("Specs(0) rfc2616.txt(5) readme(0)"));
    // Seven less Papers, Net.PDF, Old and old.txt. "Old" was never expanded, so its book had no
    // item in the tree, and the deletion must reach it all the same.
    QCOMPARE(rig.pane->Records().size(), std::size_t(3));
  }

  void findListsExistingBooksByFileNameIgnoringCase() {
    Library library;
    BookPaneRig& rig = library.rig;
    rig.findText = QStringLiteral("NET");
    rig.run(res::ID_BOOK_FIND);
    QCOMPARE(resultTexts(rig), QStringList{QStringLiteral("Net.PDF")});
    rig.findText = QString();
    rig.run(res::ID_BOOK_FIND);
    // The stages "Papers", "Old" and "Specs" would match an empty text too, but only books are
    // listed.
    QCOMPARE(resultTexts(rig), (QStringList{"Net.PDF", "old.txt", "rfc2616.txt", "readme"}));
    // Stages are not listed even when named like a file; gone files are not either.
    fs::remove(library.file("old.txt"));
    // The link names itself, so asking whether the file exists ends in an error and not in a plain
    // no. Find has to leave such a book out and go on with the rest.
    fs::create_symlink("loop", library.folder / "files" / "loop");
    rig.bookPath = (library.folder / "files" / "loop").string();
    rig.select("Specs");
    rig.run(res::ID_BOOK_NEW_BOOK);
    rig.findText = QString();
    rig.run(res::ID_BOOK_FIND);
    QCOMPARE(resultTexts(rig), (QStringList{"Net.PDF", "rfc2616.txt", "readme"}));
    QCOMPARE(rig.results->ResultKind(), int(CSearchResultView::kBookResults));
  }

  void findMatchesFileNamesThatDifferOnlyInCaseInAnyScript() {
    Library library;
    BookPaneRig& rig = library.rig;
    // Lower-casing letter by letter is not enough for these: the dotted capital İ has to match a
    // plain "i", Σ has to match both σ and the final ς, and ß has to match the two letters "SS".
    for (const char* name : {"İZMİR.pdf", "Σίσυφος.txt", "Straße.chm"}) {
      // Find lists only books whose files exist, so each name is made on disk before it is added.
      booktest::touch(library.folder / "files" / name);
      rig.bookPath = library.file(name);
      rig.select("Specs");
      rig.run(res::ID_BOOK_NEW_BOOK);
    }
    const struct {
      const char* query;
      QStringList found;
    } cases[] = {
        {"izmir", {"İZMİR.pdf"}},
        {"ΣΊΣΥΦΟΣ", {"Σίσυφος.txt"}},
        {"STRASSE", {"Straße.chm"}},
        {"i", {"İZMİR.pdf"}},
    };
    for (const auto& c : cases) {
      rig.findText = QString::fromUtf8(c.query);
      rig.run(res::ID_BOOK_FIND);
      QCOMPARE(resultTexts(rig), c.found);
    }
  }
};

// The class is visible in this source alone, so the test program gets it through this function as
// a plain QObject, owned by the caller.
std::unique_ptr<QObject> booktest::makeBookEditingTest() { return std::make_unique<BookEditingTest>(); }

#include "BookEditing_test.moc"
