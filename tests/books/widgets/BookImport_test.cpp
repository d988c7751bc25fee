// Importing folder trees into the book pane: what is stored, the dialog, Cancel, and a
// database that refuses part of the way (a lock held by another connection).
#include "books/widgets/BookImport.h"

#include "books/widgets/CBookTreeView.h"
#include "books/widgets/CImportBooksDlg.h"
#include "database/CSqlite3Connect.h"
#include "framework/MessageService.h"
#include "platform/SqliteConnection.h"
#include "platform/SqliteQuery.h"
#include "resources/ResourceIds.h"
#include "tests/books/widgets/BookPaneRig.h"
#include "tests/books/widgets/BookTests.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WindowChecks.h"

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidgetItem>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>

using booktest::BookPaneRig;
using framework::ScriptedMessages;
namespace fs = std::filesystem;

namespace {

// The default filter yields seven extensions, which the first import test checks through
// ImportExtensions.
const QString kDefaultFilter = QString::fromLatin1(CImportBooksDlg::kDefaultFilter);

// A folder of documents: a.PDF, b.txt, c.zip and x/d.chm, and an empty folder.
fs::path documentFolder() {
  // The folder's contents each test one rule: a.PDF has an upper-case extension, c.zip is outside
  // the default filter, x/d.chm needs recursion, and "empty" shows that a folder without books
  // still becomes a stage.
  const fs::path folder = qvtest::freshFolder(std::string(QTest::currentTestFunction()) + "-documents");
  for (const char* name : {"a.PDF", "b.txt", "c.zip", "x/d.chm"}) booktest::touch(folder / name);
  fs::create_directories(folder / "empty");
  return folder;
}

// Where the first progress window is as it is shown, while the object lives.
class ProgressShowing : public QObject {
 public:
  // A filter on the application object sees the events of windows that do not exist yet, which is
  // needed because runImport creates the progress dialog itself.
  ProgressShowing() { qApp->installEventFilter(this); }
  ~ProgressShowing() override { qApp->removeEventFilter(this); }
  std::optional<QRect> place;
  bool givenByTheProgram = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* dialog = qobject_cast<QProgressDialog*>(watched);
    // The test on place keeps the first showing; a later Show event does not overwrite it.
    if (dialog && event->type() == QEvent::Show && !place) {
      place = dialog->frameGeometry();
      // Qt sets WA_Moved when a widget has been given an explicit position.
      givenByTheProgram = dialog->testAttribute(Qt::WA_Moved);
    }
    // Returning true would swallow the event before the dialog received it.
    return false;
  }
};

// A rig with a new book database holding the stage "Target" (1) and the book "keep.pdf" (2).
struct ImportRig {
  fs::path path = qvtest::freshFolder() / "import.bdb";
  BookPaneRig rig;
  ImportRig() {
    booktest::makeBookDatabase(path, {{0, NODE_STAGE, "Target"}, {0, NODE_LEAF, "/elsewhere/keep.pdf"}});
    rig.open(path);
    // The short timeout makes the tests with a held lock fail over quickly instead of waiting long
    // for it. The cast to a reference throws if the pane's database is of another class.
    dynamic_cast<CSqlite3Connect&>(*rig.pane->GetDatabase()).SetBusyTimeout(std::chrono::milliseconds(50));
  }
  // Whether another connection can write now (the pane holds no transaction).
  bool databaseFree() {
    platform::SqliteConnection other;
    other.open(path);
    // BEGIN IMMEDIATE asks for SQLite's write lock at once, so it fails while another connection
    // has a write transaction open. A transaction that has only read would not be noticed.
    const bool free = other.execute("BEGIN IMMEDIATE;") == 0;
    // Gives the lock back if it was obtained. If BEGIN was refused there is no transaction, and
    // the error from ROLLBACK is ignored.
    other.execute("ROLLBACK;");
    return free;
  }
};

void cancelProgressNow() {
  // Goes through the existing widgets, hidden ones included, so the caller needs no pointer to the
  // dialog that runImport owns. Without a progress dialog it does nothing.
  for (QWidget* widget : QApplication::allWidgets())
    if (auto* progress = qobject_cast<QProgressDialog*>(widget)) progress->cancel();
}

// The zero timer fires when events are next processed, so this must be called before the import,
// which then runs it from inside its own event handling. It fires once, so a later import is not
// cancelled.
void cancelProgressWhenItShows() { QTimer::singleShot(0, cancelProgressNow); }

}  // namespace

// Each import test builds its own ImportRig, so ids start afresh: 1 and 2 are the prepared records
// and the first imported one is 3. Some tests go through rig.import and read the messages caught
// by ScriptedMessages; others call books::runImport directly with their own adders, to act or
// measure in the middle of the walk. The results are then compared with the stored records, the
// pane's outline and, through databaseFree, the state of the lock.
class BookImportTest : public QObject {
  Q_OBJECT
 private slots:
  void importsFoldersAsStagesAndMatchingFilesAsBooksBelowTheSelectedStage() {
    const fs::path folder = documentFolder();
    ImportRig fixture;
    BookPaneRig& rig = fixture.rig;
    rig.select("Target");
    ScriptedMessages messages;
    rig.import(folder, kDefaultFilter);
    QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join("|")));
    // The number in brackets is the parent's id. The new records get 3 for a.PDF, 4 for b.txt, 5
    // for empty, 6 for x and 7 for d.chm, so d.chm(6) lies in x, and c.zip is left out.
    QCOMPARE(booktest::storedOutline(fixture.path),
             std::string("Target(0) keep.pdf(0) a.PDF(1) b.txt(1) empty(1) x(1) d.chm(6)"));
    // Ids above 2 are the imported ones; keep.pdf has an invented path and would fail this check.
    for (const BookNodeRecord& record : booktest::storedBooks(fixture.path))
      if (record.type == NODE_LEAF && record.id > 2) QVERIFY(fs::exists(record.path_name));
    QCOMPARE(rig.outline(), QStringLiteral("Target[a.PDF b.txt empty x] keep.pdf"));  // reloaded
    QCOMPARE(rig.pane->ImportExtensions().size(), std::size_t(7));
    QVERIFY(fixture.databaseFree());

    // Again, from a book at the top level, without recursion and with a blank in the filter:
    // everything matching is added a second time.
    rig.select("keep.pdf");
    // The filter is split at the semicolon and the blank is kept, so " .txt" does not match b.txt
    // and only a.PDF is added. With a book selected, the new records go beside it, here to the top
    // level, and without recursion the subfolders give no stages.
    rig.import(folder, QStringLiteral(".pdf; .txt"), false);
    QCOMPARE(rig.outline(), QStringLiteral("Target[a.PDF b.txt empty x] keep.pdf a.PDF"));
    QCOMPARE(rig.pane->ImportExtensions(), (std::vector<std::string>{".pdf", " .txt"}));
  }

  void aFolderThatCannotBeImportedSaysSoAndStoresNothing() {
    ImportRig fixture;
    BookPaneRig& rig = fixture.rig;
    // The three cases are an empty path, a path that does not exist, and an existing path that is
    // a file, not a folder.
    for (const fs::path& folder : {fs::path(), fs::path("/nonexistent/folder"), fixture.path}) {
      // A new object for each folder, so the count of one below belongs to that folder alone.
      ScriptedMessages messages;
      rig.import(folder, kDefaultFilter);
      QCOMPARE(messages.texts().size(), 1);
      QVERIFY(messages.texts().front().startsWith(QStringLiteral("The folder cannot be imported")));
      QCOMPARE(booktest::storedOutline(fixture.path), std::string("Target(0) keep.pdf(0)"));
      // A refused import must not leave a write transaction behind.
      QVERIFY(fixture.databaseFree());
    }
  }

  void linkLoopsAreWalkedOnceAndReported() {
    const fs::path folder = documentFolder();
    // Link targets are relative to the folder holding the link: from x, ".." is the chosen folder
    // itself and "../x" is x again. Following either would go round without end.
    fs::create_directory_symlink("..", folder / "x" / "loop");
    fs::create_directory_symlink("../x", folder / "x" / "again");
    ImportRig fixture;
    BookPaneRig& rig = fixture.rig;
    ScriptedMessages messages;
    rig.import(folder, kDefaultFilter);
    // Neither link is stored as a stage, and d.chm appears once, below x with id 6.
    QCOMPARE(booktest::storedOutline(fixture.path),
             std::string("Target(0) keep.pdf(0) a.PDF(0) b.txt(0) empty(0) x(0) d.chm(6)"));
    QCOMPARE(messages.texts().size(), 1);
    QVERIFY(messages.texts().front().contains(QStringLiteral("2 entries are second names")));
    QVERIFY(messages.texts().front().contains(QString::fromStdString((folder / "x" / "loop").string())));
  }

  void aLinkToAFolderOfTheTreeLeavesThatFolderAtItsOwnPlace() {
    // "apt" comes before "bash": the link is met before the folder it leads to.
    const fs::path docs = qvtest::freshFolder(std::string(QTest::currentTestFunction()) + "-docs");
    booktest::touch(docs / "bash" / "manual.pdf");
    fs::create_directories(docs / "apt");
    fs::create_directory_symlink("../bash", docs / "apt" / "bashlink");
    ImportRig fixture;
    BookPaneRig& rig = fixture.rig;
    ScriptedMessages messages;
    rig.import(docs, kDefaultFilter);
    // The stage apt gets id 3 and bash gets 4, so manual.pdf(4) sits in bash. Taking the first way
    // found to the folder would have put the book below apt.
    QCOMPARE(booktest::storedOutline(fixture.path), std::string("Target(0) keep.pdf(0) apt(0) bash(0) manual.pdf(4)"));
    // The stored path must also run through the real folder, not through bashlink.
    QCOMPARE(booktest::storedBooks(fixture.path).back().path_name, (docs / "bash" / "manual.pdf").string());
    QCOMPARE(messages.texts().size(), 1);
    const QString message = messages.texts().front();
    QVERIFY(message.contains(QString::fromStdString((docs / "apt" / "bashlink").string())));
    // The line break limits the check to an entry that ends with the real folder's path: the link
    // is to be reported, not the folder it leads to.
    QVERIFY(!message.contains(QString::fromStdString((docs / "bash").string()) + QLatin1Char('\n')));
  }

  void cancelStopsTheWalkAndLeavesTheDatabaseConsistent() {
    const fs::path folder = documentFolder();
    ImportRig fixture;
    BookPaneRig& rig = fixture.rig;
    ScriptedMessages messages;
    // Queued before the import starts, so the cancel arrives at its first event handling, before
    // anything has been added.
    cancelProgressWhenItShows();
    rig.import(folder, kDefaultFilter);
    QCOMPARE(messages.texts(), QStringList{"The import was cancelled; 0 stages and 0 books were kept.\n"});
    QCOMPARE(booktest::storedOutline(fixture.path), std::string("Target(0) keep.pdf(0)"));
    QVERIFY(fixture.databaseFree());
    // The pane goes on working.
    rig.import(folder, kDefaultFilter);
    // The two prepared records and five imported ones make seven; the second import runs to its
    // end because the timer is spent.
    QCOMPARE(booktest::storedBooks(fixture.path).size(), std::size_t(7));
  }

  void aCancelPartWayKeepsWhatWasAddedAndTheMessageCountsIt() {
    const fs::path folder = documentFolder();
    ImportRig fixture;
    BookPaneRig& rig = fixture.rig;
    CBookTreeView* pane = rig.pane;
    // Cancel is pressed while the stage "x" is added: its book is never reached.
    const books::NodeAdder addStage = [pane](int parentId, const std::string& name) {
      const int id = pane->AddStageRecord(parentId, name);
      // The cancel comes after AddStageRecord, so x is already stored and counted when the walk
      // notices it.
      if (name == "x") cancelProgressNow();
      return id;
    };
    const books::NodeAdder addBook = [pane](int parentId, const std::string& path) {
      return pane->AddBookRecord(parentId, path);
    };
    // Called directly, because rig.import offers no place to put in these adders. The arguments
    // after the folder ask for recursion and for the top level, id 0, as parent.
    const books::ImportOutcome outcome =
        books::runImport(*pane->GetDatabase(), folder.string(), true, 0, books::ExtensionList(".pdf;.txt;.chm"),
                         addStage, addBook, pane);
    QVERIFY(outcome.cancelled);
    // A cancel is no failure: the records added so far are committed, not rolled back. The stages
    // empty and x and the books a.PDF and b.txt give the 2 and 2 in the message.
    QCOMPARE(booktest::storedOutline(fixture.path),
             std::string("Target(0) keep.pdf(0) a.PDF(0) b.txt(0) empty(0) x(0)"));
    QCOMPARE(books::importMessage(outcome),
             QStringLiteral("The import was cancelled; 2 stages and 2 books were kept.\n"));
    QVERIFY(fixture.databaseFree());

    // Problems met before the cancel are told below it.
    books::ImportOutcome withProblems = outcome;
    // Works on a copy, so the counts stay those of the real import and only the problem is made
    // up.
    withProblems.report.unreadable.add("/lost/folder");
    const QString text = books::importMessage(withProblems);
    QVERIFY2(text.startsWith(QStringLiteral("The import was cancelled; 2 stages and 2 books were kept.\n")),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("1 entries could not be read:\n    /lost/folder")), qPrintable(text));

    // A path far longer than a screen is wide keeps its start and end on one short line, so
    // the box and its OK button stay on the screen.
    books::ImportOutcome deep = outcome;
    // The path is 38015 characters long, with a recognisable start and end around the part that
    // may be dropped.
    const std::string longPath = "/top" + std::string(38000, 'x') + "/bottom.pdf";
    deep.report.reachedAgain.add(longPath);
    const QStringList lines = books::importMessage(deep).split(QLatin1Char('\n'));
    // Entries are indented by four spaces, which tells the path's line from the headings.
    const auto shown = std::find_if(lines.begin(), lines.end(),
                                    [](const QString& line) { return line.startsWith(QStringLiteral("    /top")); });
    QVERIFY(shown != lines.end());
    // The limit of 170 characters includes the indent.
    QVERIFY2(shown->size() <= 170, qPrintable(QString::number(shown->size())));
    QVERIFY(shown->endsWith(QStringLiteral("/bottom.pdf")));
  }

  void theProgressWindowIsPlacedOverItsParentOrOnTheScreen() {
    const fs::path folder = documentFolder();
    ImportRig fixture;
    CBookTreeView* pane = fixture.rig.pane;
    qvtest::PlacementParents parents;
    QVERIFY(parents.ready());
    for (const auto& c : parents.cases()) {
      // Made anew for each parent, since an object records only the first window it sees.
      ProgressShowing showing;
      books::runImport(
          *pane->GetDatabase(), folder.string(), true, 0, books::ExtensionList(".pdf"),
          [pane](int parentId, const std::string& name) { return pane->AddStageRecord(parentId, name); },
          [pane](int parentId, const std::string& path) { return pane->AddBookRecord(parentId, path); }, c.parent);
      QVERIFY2(showing.place.has_value(), c.what);
      // A window manager keeps only a position the program gave; without one it puts a new
      // window where it likes.
      QVERIFY2(showing.givenByTheProgram, c.what);
      const QPoint offset = showing.place->center() - c.centre;
      // The distance is the sum of both axes: 2 pixels right and 2 down still pass, 3 and 2 do
      // not. The small tolerance leaves room for rounding when centring.
      QVERIFY2(offset.manhattanLength() <= 4, qPrintable(qvtest::PlacementParents::offText(c, offset)));
    }
  }

  void theProgressWindowKeepsItsWidthAndCancelItsPlaceWhateverThePathShown() {
    // A chosen folder whose path is far wider than the screen.
    fs::path folder = qvtest::freshFolder(std::string(QTest::currentTestFunction()) + "-documents");
    // Eight names of 47 characters, each with its separator, add 384 characters to the path. The
    // last name ends in " 7", which is looked for below.
    for (int level = 0; level < 8; ++level)
      folder /= "a folder name long enough to widen any window " + std::to_string(level);
    booktest::touch(folder / "a.pdf");
    booktest::touch(folder / "b.pdf");
    ImportRig fixture;
    CBookTreeView* pane = fixture.rig.pane;
    ProgressShowing showing;
    struct Sample {
      int width;
      QPoint cancel;
      QStringList lines;
      int labelWidth;
      QFontMetrics metrics;
    };
    std::vector<Sample> samples;
    // Each book is added while the window shows the folder it is in.
    const books::NodeAdder addBook = [&](int parentId, const std::string& path) {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* progress = qobject_cast<QProgressDialog*>(widget);
        auto* label = progress ? progress->findChild<QLabel*>() : nullptr;
        auto* cancel = progress ? progress->findChild<QPushButton*>() : nullptr;
        // Other top-level widgets leave the pointers null, and a progress window that is not on
        // screen has no layout worth measuring.
        if (progress && label && cancel && progress->isVisible())
          samples.push_back({progress->frameGeometry().width(), cancel->mapToGlobal(QPoint()),
                             label->text().split(QLatin1Char('\n')), label->contentsRect().width(),
                             label->fontMetrics()});
      }
      return pane->AddBookRecord(parentId, path);
    };
    books::runImport(
        *pane->GetDatabase(), folder.string(), false, 0, books::ExtensionList(".pdf"),
        [pane](int parentId, const std::string& name) { return pane->AddStageRecord(parentId, name); }, addBook, pane);
    QVERIFY(showing.place.has_value());
    // One sample for each of the two books; without this check an empty list would let the loop
    // below pass unnoticed.
    QCOMPARE(samples.size(), std::size_t(2));
    for (const Sample& sample : samples) {
      // The width is compared with that at the first showing, so growth before the first book
      // would be found too.
      QCOMPARE(sample.width, showing.place->width());
      QCOMPARE(sample.cancel, samples.front().cancel);
      QCOMPARE(sample.lines.size(), 2);
      // The path is shortened in the middle: its start and its last folder stay readable.
      const QString& path = sample.lines.back();
      // Measured in the label's own font against the space inside it, so the text is neither cut
      // off nor a reason for the window to grow.
      QVERIFY2(sample.metrics.horizontalAdvance(path) <= sample.labelWidth, qPrintable(path));
      QVERIFY2(path.startsWith(QString::fromStdString(folder.string()).left(4)), qPrintable(path));
      QVERIFY2(path.endsWith(QStringLiteral(" 7")), qPrintable(path));
    }
  }

  void aLockedDatabaseStopsTheImportWithOneMessageAndNothingHalfDone() {
    const fs::path folder = documentFolder();
    ImportRig fixture;
    BookPaneRig& rig = fixture.rig;
    platform::SqliteConnection locker;
    locker.open(fixture.path);
    // Takes the write lock for the second connection; 0 means success. The import can then still
    // read the database, but its writes are refused once the 50 milliseconds have passed.
    QCOMPARE(locker.execute("BEGIN IMMEDIATE;"), 0);
    ScriptedMessages messages;
    rig.import(folder, kDefaultFilter);
    // One message for a folder with several matching files shows that the import stops at the
    // refusal instead of reporting each file.
    QCOMPARE(messages.texts().size(), 1);
    QVERIFY2(messages.texts().front().contains(QStringLiteral("did not store")), qPrintable(messages.texts().front()));
    QCOMPARE(messages.shown().front().icon, framework::MessageIcon::Warning);
    // Must come before databaseFree, which would otherwise meet this lock and blame the pane.
    locker.execute("ROLLBACK;");
    locker.close();
    QCOMPARE(booktest::storedOutline(fixture.path), std::string("Target(0) keep.pdf(0)"));
    QCOMPARE(rig.outline(), QStringLiteral("Target keep.pdf"));
    QVERIFY(fixture.databaseFree());
  }

  void aRefusedCommitRollsBackSoLaterChangesAreStored() {
    const fs::path folder = documentFolder();
    ImportRig fixture;
    BookPaneRig& rig = fixture.rig;
    // A reader inside its transaction keeps the commit from taking the file.
    platform::SqliteConnection reader;
    reader.open(fixture.path);
    // A plain BEGIN takes no lock yet; the SELECT that follows takes the shared one, and the open
    // transaction holds it. The import can still prepare its changes, and only the commit, which
    // needs the file to itself, is refused.
    QCOMPARE(reader.execute("BEGIN;"), 0);
    QCOMPARE(reader.scalarInt("SELECT count(*) FROM tree_table;"), 2);
    ScriptedMessages messages;
    rig.import(folder, kDefaultFilter);
    QCOMPARE(messages.texts().size(), 1);
    QVERIFY(messages.texts().front().contains(QStringLiteral("did not store")));
    // After a COMMIT refused as busy, SQLite leaves the transaction open, so the import has to
    // roll back itself. Otherwise later changes would join that transaction and not be stored.
    QVERIFY(!rig.pane->GetDatabase()->IsTransactionOpen());
    reader.execute("ROLLBACK;");
    reader.close();
    QCOMPARE(rig.outline(), QStringLiteral("Target keep.pdf"));
    rig.select("Target");
    // An ordinary change after the failure proves the point: NewStage(1) is stored below Target,
    // and nothing of the import comes with it.
    rig.run(res::ID_BOOK_NEW_STAGE);
    QCOMPARE(booktest::storedOutline(fixture.path), std::string("Target(0) keep.pdf(0) NewStage(1)"));
  }

  void theDialogStartsWithTheDefaultsAndBrowseKeepsTheTextWhenCancelled() {
    CImportBooksDlg dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Import books from directory(ies):"));
    // The controls are found by object name, "control" followed by the resource id.
    auto* folder = dialog.findChild<QLineEdit*>(QStringLiteral("control%1").arg(res::IDC_IMPORT_FOLDER));
    auto* filter = dialog.findChild<QLineEdit*>(QStringLiteral("control%1").arg(res::IDC_IMPORT_FILTER));
    auto* browse = dialog.findChild<QToolButton*>(QStringLiteral("control%1").arg(res::IDC_IMPORT_BROWSE));
    auto* recursive = dialog.findChild<QCheckBox*>(QStringLiteral("control%1").arg(res::IDC_IMPORT_RECURSIVE));
    // findChild gives null when there is no such control, so this must come before the pointers
    // are used.
    QVERIFY(folder && filter && browse && recursive);
    QCOMPARE(filter->text(), kDefaultFilter);
    QVERIFY(recursive->isChecked());
    QStringList offered;
    std::optional<QString> chosen;
    // Stands in for the real folder dialog, which would wait for a user. It notes the text it was
    // offered and returns chosen, captured by reference so the test can change the answer between
    // clicks; an empty optional means cancelled.
    dialog.SetFolderChooser([&](QWidget*, const QString& typed) {
      offered << typed;
      return chosen;
    });
    folder->setText(QStringLiteral("/typed"));
    browse->click();
    QCOMPARE(folder->text(), QStringLiteral("/typed"));
    chosen = QStringLiteral("/chosen folder");
    browse->click();
    // The second click was offered "/typed" again, so the cancelled first one had left the field
    // alone.
    QCOMPARE(offered, (QStringList{"/typed", "/typed"}));
    recursive->setChecked(false);
    filter->clear();
    const ImportRequest request = dialog.Request();
    QCOMPARE(request.folder, QStringLiteral("/chosen folder"));
    // A cleared filter is passed on empty; the default is not put back.
    QVERIFY(request.filter.isEmpty());
    QVERIFY(!request.recursive);
  }
};

// The class is known only in this source file, so the test runner gets it through this function as
// a plain QObject.
std::unique_ptr<QObject> booktest::makeBookImportTest() { return std::make_unique<BookImportTest>(); }

#include "BookImport_test.moc"
