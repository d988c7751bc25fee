// The book pane's tree and database commands on real book databases: lazy levels, expand
// buttons, type icons, New/Open/Property, and the context menus.
#include "books/widgets/CBookTreeView.h"

#include "database/DatabaseFactory.h"
#include "framework/MessageService.h"
#include "framework/PopupMenus.h"
#include "panes/COfficeTreeCtrl.h"
#include "platform/SqliteConnection.h"
#include "resources/ResourceIds.h"
#include "tests/books/widgets/BookPaneRig.h"
#include "tests/books/widgets/BookTests.h"
#include "tests/support/TestEnvironment.h"
#include "xmlstore/CConfigWriter.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QProcess>
#include <QTest>
#include <QToolBar>
#include <QTreeWidgetItem>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

using booktest::BookPaneRig;
using booktest::NodeSpec;
using framework::ScriptedMessages;
using framework::ScriptedPopups;
namespace fs = std::filesystem;

namespace {

constexpr int kStage = NODE_STAGE;
constexpr int kBook = NODE_LEAF;

// Stages three levels deep: "Shelf" (1) > "Level2" (2) > "Level3" (3) > "deep.pdf" (4);
// "Shelf" also holds "a.pdf" (5); "Other" (6) holds "b.txt" (7); "Empty" (8) holds nothing.
const std::vector<NodeSpec> kShelves = {
    {0, kStage, "Shelf"},       {1, kStage, "Level2"}, {2, kStage, "Level3"},      {3, kBook, "/books/deep.pdf"},
    {1, kBook, "/books/a.pdf"}, {0, kStage, "Other"},  {6, kBook, "/books/b.txt"}, {0, kStage, "Empty"}};

// The index counts the menus shown so far, from 0. at() throws if that menu was not shown, so a
// menu that does not come cannot pass unnoticed.
QStringList offeredTexts(const ScriptedPopups& popups, std::size_t index) {
  QStringList texts;
  for (const auto& item : popups.offered().at(index)) texts << item.text;
  return texts;
}

// Sends the context menu event itself, because a right press made by QTest on a widget does not
// produce one. The point is the same each time: which menu comes depends on the selected item and
// the modifier keys, not on the row under the pointer. The event is handled before sendEvent()
// returns, so the offered menu can be checked at once.
void contextMenu(CBookTreeView* pane, Qt::KeyboardModifiers modifiers) {
  QWidget* viewport = pane->Tree()->viewport();
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), viewport->mapToGlobal(QPoint(5, 5)), modifiers);
  QCoreApplication::sendEvent(viewport, &event);
}

}  // namespace

class BookTreeViewTest : public QObject {
  Q_OBJECT
 private slots:
  void startsWithNoDatabaseAndOnlyNewAndOpenEnabled() {
    BookPaneRig rig;
    for (int id : {res::ID_NEW_BOOK_DATABASE, res::ID_OPEN_BOOK_DATABASE}) QVERIFY(rig.enabled(id));
    for (int id : {res::ID_SAVE_BOOK_DATABASE, res::ID_BOOK_NEW_STAGE, res::ID_BOOK_DELETE_STAGE, res::ID_BOOK_NEW_BOOK,
                   res::ID_BOOK_DELETE_BOOK, res::ID_BOOK_RENAME, res::ID_BOOK_DATABASE_PROPERTY, res::ID_BOOK_IMPORT,
                   res::ID_BOOK_DELETE_SELECTED, res::ID_BOOK_FIND})
      QVERIFY2(!rig.enabled(id), qPrintable(QString::number(id)));
    // The tool bar in its order, and the keys of its table.
    QStringList texts;
    // Separators become "|", so one comparison covers the buttons, their order and their grouping.
    for (QAction* action : rig.pane->ToolBar()->actions()) texts << (action->isSeparator() ? "|" : action->toolTip());
    QCOMPARE(texts.join(','), QStringLiteral("New Book Database...,Open Book Database...,Save Book Database...,|,"
                                             "New Stage,Delete Stage,|,New Book...,Import...,Delete Book,|,Rename,"
                                             "Delete Selected,Find...,|,Database Property..."));
    // The key after the tab is only shown in the menu text. The action has no shortcut of its own,
    // as the next check proves, whereas New Book really holds Ctrl+N.
    QCOMPARE(rig.pane->Action(res::ID_BOOK_IMPORT)->text(), QStringLiteral("Import...\tCtrl+I"));
    QVERIFY(rig.pane->Action(res::ID_BOOK_IMPORT)->shortcuts().isEmpty());
    QCOMPARE(rig.pane->Action(res::ID_BOOK_NEW_BOOK)->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
    QVERIFY(rig.pane->Action(res::ID_BOOK_DATABASE_PROPERTY)->shortcuts().contains(QKeySequence("Alt+Return")));
  }

  void newDatabaseMakesAnEmptyBookDatabaseAndRemembersIt() {
    BookPaneRig rig;
    const fs::path path = qvtest::freshFolder() / "new.bdb";
    rig.newPath = path.string();
    rig.run(res::ID_NEW_BOOK_DATABASE);
    QVERIFY(rig.pane->IsDatabaseOpen());
    QCOMPARE(rig.pane->OpenDatabasePath(), path.string());
    QVERIFY(booktest::storedBooks(path).empty());
    QVERIFY(rig.enabled(res::ID_BOOK_IMPORT));
    // The sqlite3 tool sees the book schema (no content table) in a UTF-16 file.
    QProcess tool;
    tool.start(QStringLiteral("sqlite3"), {QString::fromStdString(path.string()),
                                           QStringLiteral("PRAGMA encoding; SELECT name FROM sqlite_master WHERE "
                                                          "type='table' AND name NOT LIKE 'sqlite%' ORDER BY name;")});
    QVERIFY(tool.waitForFinished());
    QCOMPARE(QString::fromUtf8(tool.readAllStandardOutput()), QStringLiteral("UTF-16le\ntree_table\n"));
    // The path is remembered for the configuration file.
    QVERIFY(GetConfigWriter().Save());
    const std::string saved =
        qvtest::readFile(qvtest::scratchFolder() / "config" / "Brenwick Quirevault" / "config.xml");
    // Looks for the whole element, so a path that was cut short or stored under another name would
    // not match.
    QVERIFY(saved.find("<bookdatabase>" + path.string() + "</bookdatabase>") != std::string::npos);
    ScriptedMessages messages;
    rig.run(res::ID_BOOK_DATABASE_PROPERTY);
    QCOMPARE(messages.texts(), QStringList{QString::fromStdString(path.string())});
    QCOMPARE(messages.shown().back().icon, framework::MessageIcon::Information);
  }

  void newOntoTheOpenArticleDatabaseIsRefusedAndLeavesItWhole() {
    BookPaneRig rig;
    const fs::path folder = qvtest::freshFolder();
    booktest::makeBookDatabase(folder / "old.bdb", kShelves);
    // Gives the pane a database to lose: the refusal below comes after this one has been closed.
    rig.open(folder / "old.bdb");
    booktest::touch(folder / "notes.adb", "article database bytes");
    // Setting the path is enough to make the file count as open in the other pane. It holds plain
    // bytes and not a real database, so any write to it shows in the comparison below.
    rig.articles.setPath((folder / "notes.adb").string());
    // A second name for the same file. Comparing the paths as text would miss it and overwrite the
    // article database.
    fs::create_symlink(folder / "notes.adb", folder / "alias.adb");
    for (const char* name : {"notes.adb", "alias.adb"}) {
      ScriptedMessages messages;
      rig.newPath = (folder / name).string();
      rig.run(res::ID_NEW_BOOK_DATABASE);
      // Exactly one message is expected, so New does not ask before it closes the current
      // database, as Open does.
      QCOMPARE(messages.texts(), QStringList{QStringLiteral("The database \"%1\" could not be created. It is the "
                                                            "database open in the other pane.")
                                                 .arg(QString::fromStdString(rig.newPath->c_str()))});
      QVERIFY(!rig.pane->IsDatabaseOpen());
      QVERIFY(rig.outline().isEmpty());
      QVERIFY(!rig.enabled(res::ID_BOOK_NEW_STAGE));
      QCOMPARE(qvtest::readFile(folder / "notes.adb"), std::string("article database bytes"));
    }
  }

  void openShowsTheTopLevelAndTheFirstStageAndFillsTheRestWhenExpanded() {
    const fs::path path = qvtest::freshFolder() / "shelves.bdb";
    booktest::makeBookDatabase(path, kShelves);
    BookPaneRig rig;
    rig.open(path);
    // Only the first top-level stage is filled on opening. "Other" has a book too but shows none
    // yet.
    QCOMPARE(rig.outline(), QStringLiteral("Shelf[Level2 a.pdf] Other Empty"));
    QTreeWidgetItem* level2 = rig.item("Level2");
    // Level2 has no child items yet, so Qt would draw no expand button by itself; the policy
    // forces one because there are records below it. "Empty" has none and keeps the policy that
    // shows no button.
    QCOMPARE(level2->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    QCOMPARE(rig.item("Empty")->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicatorWhenChildless);
    // Expanding fills just one level: Level3 appears, but its "deep.pdf" does not until Level3 is
    // expanded as well.
    level2->setExpanded(true);
    QCOMPARE(rig.outline(), QStringLiteral("Shelf[Level2[Level3] a.pdf] Other Empty"));
    rig.item("Level3")->setExpanded(true);
    rig.item("Other")->setExpanded(true);
    QCOMPARE(rig.outline(), QStringLiteral("Shelf[Level2[Level3[deep.pdf]] a.pdf] Other[b.txt] Empty"));
    // Collapsing and expanding again fills nothing twice.
    rig.item("Other")->setExpanded(false);
    rig.item("Other")->setExpanded(true);
    QCOMPARE(rig.item("Other")->childCount(), 1);
    // All eight records are loaded on opening; only the making of the tree items is put off.
    QCOMPARE(rig.pane->Records().size(), kShelves.size());
    // "a.pdf" is the fifth entry of kShelves, so its id is 5.
    QCOMPARE(rig.item("a.pdf")->data(0, CBookTreeView::kNodeIdRole).toInt(), 5);
  }

  void recordsWithIdZeroOrTheirOwnParentGetNoItem() {
    const fs::path path = qvtest::freshFolder() / "bad.bdb";
    booktest::makeBookDatabase(path, {{0, kStage, "Top"}, {1, kBook, "/b/inside.pdf"}});
    // The back end gives out the ids itself, so rows with ids like these have to be written with
    // plain SQL.
    platform::SqliteConnection raw;
    raw.open(path);
    // Its parent number 0 marks the top level, but 0 is also its own id. Filling the children of 0
    // would come back to the same record without end.
    QCOMPARE(raw.execute("INSERT INTO tree_table(id, parent_id, type, path_name) VALUES (0, 0, 0, 'zero');"), 0);
    // This record is its own parent, so it cannot be reached from the top level and gets no item.
    QCOMPARE(raw.execute("INSERT INTO tree_table(id, parent_id, type, path_name) VALUES (9, 9, 0, 'self');"), 0);
    QCOMPARE(raw.execute("INSERT INTO tree_table(id, parent_id, type, path_name) VALUES (10, 1, 0, 'sub');"), 0);
    // A sound record that shares its text with the stage two levels above it. It has to appear,
    // which shows that records are told apart by id and not by name.
    QCOMPARE(raw.execute("INSERT INTO tree_table(id, parent_id, type, path_name) VALUES (11, 10, 0, 'Top');"), 0);
    raw.close();
    BookPaneRig rig;
    rig.open(path);
    QCOMPARE(rig.outline(), QStringLiteral("Top[inside.pdf sub]"));
    // "sub" is filled only now, so the first outline could not yet show its child.
    rig.item("sub")->setExpanded(true);
    QCOMPARE(rig.outline(), QStringLiteral("Top[inside.pdf sub[Top]]"));
  }

  void openTheSameDatabaseOnlySaysSoAndAnotherAsksFirst() {
    const fs::path folder = qvtest::freshFolder();
    booktest::makeBookDatabase(folder / "one.bdb", kShelves);
    booktest::makeBookDatabase(folder / "two.bdb", {{0, kStage, "Second"}});
    BookPaneRig rig;
    rig.open(folder / "one.bdb");
    // Made after the first opening, so the texts hold only what the later openings say.
    ScriptedMessages messages;
    rig.open(folder / "one.bdb");
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("This database is opened already!")});
    // The answer has to be set before the command runs, because the question is asked and answered
    // inside it. After No, the first database stays open with its tree unchanged.
    messages.answer(QMessageBox::No);
    rig.open(folder / "two.bdb");
    QCOMPARE(messages.texts().back(), QStringLiteral("Close currently opened database now?"));
    QCOMPARE(rig.pane->OpenDatabasePath(), (folder / "one.bdb").string());
    QCOMPARE(rig.outline(), QStringLiteral("Shelf[Level2 a.pdf] Other Empty"));
    messages.answer(QMessageBox::Yes);
    rig.open(folder / "two.bdb");
    QCOMPARE(rig.outline(), QStringLiteral("Second"));
    // A file gone by the time it is opened leaves nothing of either database.
    messages.answer(QMessageBox::Yes);
    rig.open(folder / "gone.bdb");
    // The old database is closed before the new one is tried, so a failed opening leaves the pane
    // with none instead of going back to "two.bdb".
    QVERIFY(!rig.pane->IsDatabaseOpen());
    QVERIFY(rig.outline().isEmpty() && rig.pane->Records().empty());
    QVERIFY(!rig.enabled(res::ID_BOOK_FIND));
    QVERIFY(rig.enabled(res::ID_OPEN_BOOK_DATABASE));
  }

  void aFileWhoseTreeCannotBeReadIsNamedAndShowsNothing() {
    // An article database has no book column: refused whether or not it holds articles.
    const auto articleDatabase = [](bool withArticle) {
      // Returns a function that makes the file, so that this case fits the same table as the plain
      // text one. The flag is captured by value because the function runs later, in the loop.
      return [withArticle](const fs::path& path) {
        std::unique_ptr<CDatabaseLayer> articles(DatabaseFactory::Instance().CreateObject("sqlite3"));
        QVERIFY(articles->Create(path.string(), {}, {}, {}) && articles->CreateArticleTables());
        if (withArticle) QVERIFY(articles->AddArticle(0, "An article") != 0);
        articles->Close();
      };
    };
    const std::vector<std::pair<const char*, std::function<void(const fs::path&)>>> cases = {
        {"plain text", [](const fs::path& path) { std::ofstream(path) << "plain text, not a book database\n"; }},
        {"an article database", articleDatabase(true)},
        {"an empty article database", articleDatabase(false)},
    };
    for (const auto& [what, make] : cases) {
      const fs::path folder = qvtest::freshFolder();
      booktest::makeBookDatabase(folder / "one.bdb", kShelves);
      const fs::path refused = folder / "notes.bdb";
      make(refused);
      // Kept to show that a refused file is left as it was: opening it must not add book tables to
      // it.
      const std::string bytes = qvtest::readFile(refused);
      BookPaneRig rig;
      rig.open(folder / "one.bdb");
      ScriptedMessages messages;
      // Answers the question about closing "one.bdb". That question and the refusal are the two
      // messages counted below.
      messages.answer(QMessageBox::Yes);
      rig.open(refused);
      QVERIFY2(messages.texts().size() == 2, what);
      // The refusal has to name the file; the rest of its wording is left open.
      QVERIFY2(messages.texts().back().contains(QString::fromStdString(refused.string())),
               qPrintable(messages.texts().back()));
      QVERIFY2(rig.outline().isEmpty() && rig.pane->Records().empty(), what);
      QVERIFY2(!rig.pane->IsDatabaseOpen(), what);
      QVERIFY2(!rig.enabled(res::ID_BOOK_FIND) && !rig.enabled(res::ID_BOOK_NEW_STAGE), what);
      QVERIFY2(qvtest::readFile(refused) == bytes, what);
    }
  }

  void typeIconsAreCachedByLowerCasedExtension() {
    const fs::path path = qvtest::freshFolder() / "icons.bdb";
    booktest::makeBookDatabase(path, {{0, kBook, "/x/one.PDF"},
                                      {0, kBook, "/x/two.pdf"},
                                      {0, kBook, "/x/README"},
                                      {0, kBook, "/x/NOTES"},
                                      {0, kBook, "/x/a.unknownkind"},
                                      {0, kBook, "/x/b.unknownkind"}});
    BookPaneRig rig;
    QStringList asked;
    // Set before the database is opened, so that the first lookups are recorded as well. The list
    // then shows which paths were not answered from the cache.
    rig.pane->SetTypeIconSource([&asked](const QString& path) {
      asked << path;
      if (path.endsWith(QLatin1String("unknownkind"))) return QIcon();
      // The blank pixmap stands in when the theme lacks the icon, so these types get an icon in
      // either case.
      return QIcon::fromTheme(QStringLiteral("text-x-generic"), QIcon(QPixmap(16, 16)));
    });
    rig.open(path);
    // "two.pdf" is not asked for because "one.PDF" has already filled the entry for "pdf", and
    // "NOTES" shares the entry for no extension with "README". The unknown kind is asked for
    // twice: an empty icon is not cached.
    QCOMPARE(asked, (QStringList{"/x/one.PDF", "/x/README", "/x/a.unknownkind", "/x/b.unknownkind"}));
    const auto image = [&rig](const char* text) { return rig.item(text)->data(0, CBookTreeView::kImageRole).toInt(); };
    QCOMPARE(image("one.PDF"), CBookTreeView::kFirstTypeIcon);
    QCOMPARE(image("two.pdf"), CBookTreeView::kFirstTypeIcon);
    // Type icons are numbered from kFirstTypeIcon in the order they are first found: "pdf" takes
    // the first place, no extension the second.
    QCOMPARE(image("README"), CBookTreeView::kFirstTypeIcon + 1);
    QCOMPARE(image("NOTES"), CBookTreeView::kFirstTypeIcon + 1);
    // A type without an icon falls back to the common book image.
    QCOMPARE(image("a.unknownkind"), CBookTreeView::kBookImage);
    // One entry for "pdf" and one for no extension; the unknown kind adds none.
    QCOMPARE(rig.pane->TypeIconCount(), std::size_t(2));
    // The default source tells types apart by name alone, from the stock theme.
    panes::OpenDatabase unopened;
    CBookTreeView plain(unopened);
    // The file does not exist, so the icon can only come from its name. An index from
    // kFirstTypeIcon up means a real type icon was found and not the fallback.
    QVERIFY(plain.GetIconIndex("/nowhere/x.txt") >= CBookTreeView::kFirstTypeIcon);
    QVERIFY(plain.GetIconIndex("/nowhere/y.png") != plain.GetIconIndex("/nowhere/x.txt"));
  }

  void ctrlRightClickOnASelectedBookShowsTheFileMenuOtherwiseTheBookMenu() {
    const fs::path path = qvtest::freshFolder() / "menu.bdb";
    booktest::makeBookDatabase(path, kShelves);
    BookPaneRig rig;
    rig.open(path);
    ScriptedPopups popups;
    rig.select("a.pdf");
    contextMenu(rig.pane, Qt::ControlModifier);
    QCOMPARE(offeredTexts(popups, 0), (QStringList{"&Open", "Open Containing &Folder", "Copy &Path", "P&roperties"}));
    contextMenu(rig.pane, Qt::NoModifier);
    // The first command is enough to tell the book menu from the file menu, whose first entry is
    // "&Open".
    QCOMPARE(popups.offered().at(1).front().commandId, res::ID_NEW_BOOK_DATABASE);
    // With Ctrl held but a stage selected, the book menu comes: the file menu needs a selected
    // book as well.
    rig.select("Shelf");
    contextMenu(rig.pane, Qt::ControlModifier);
    QCOMPARE(popups.offered().at(2).front().commandId, res::ID_NEW_BOOK_DATABASE);
    // The menu chooses a command of the pane.
    rig.select("Empty");
    // The choice is set in advance, because the menu is shown and answered while the event is
    // being sent. The new stage goes into the selected stage "Empty".
    popups.choose(res::ID_BOOK_NEW_STAGE);
    contextMenu(rig.pane, Qt::NoModifier);
    QCOMPARE(rig.outline(), QStringLiteral("Shelf[Level2 a.pdf] Other Empty[NewStage]"));
  }

  void aRightPressLeavesTheSelectionWhereItWas() {
    const fs::path path = qvtest::freshFolder() / "press.bdb";
    booktest::makeBookDatabase(path, kShelves);
    BookPaneRig rig;
    rig.open(path);
    rig.select("a.pdf");
    QTreeWidget* tree = rig.pane->Tree();
    QTest::mousePress(tree->viewport(), Qt::RightButton, {}, tree->visualItemRect(rig.item("Other")).center());
    // Qt's item views normally make the pressed item current for any button, so the tree has to
    // hold this back for the right one.
    QCOMPARE(tree->currentItem(), rig.item("a.pdf"));
    // The same point with the left button does move the selection. This proves that the press
    // above really hit "Other" and was not simply lost.
    QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(rig.item("Other")).center());
    QCOMPARE(tree->currentItem(), rig.item("Other"));
  }
};

std::unique_ptr<QObject> booktest::makeBookTreeViewTest() { return std::make_unique<BookTreeViewTest>(); }

#include "CBookTreeView_test.moc"
