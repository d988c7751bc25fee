/*
 * Lets a test work the book pane as a user would, with nobody at the dialogs. The constructor
 * docks both panes and gives the book pane dialog functions that return the rig's own optional
 * members. A test sets such a member, runs a command by its id, and reads the result from the
 * tree. The free functions need no window: they prepare database files beforehand and read them
 * back through a connection of their own, which shows what was really stored.
 */
#include "tests/books/widgets/BookPaneRig.h"

#include "books/BookNames.h"
#include "database/DatabaseFactory.h"
#include "framework/Application.h"
#include "panes/COfficeTreeCtrl.h"
#include "resources/ResourceIds.h"
#include "rfc/widgets/RfcReaderClasses.h"
#include "tests/panes/PaneCommands.h"

#include <QAction>
#include <QDockWidget>
#include <QLineEdit>
#include <QTest>

#include <fstream>
#include <memory>

namespace booktest {

void registerRfcReader() {
  // The static's initialiser runs on the first call only, so each further rig leaves the one
  // template as it is. The application object has to exist by then.
  static framework::DocumentTemplate* registered = framework::Application::instance()->documentManager().addDocTemplate(
      std::make_unique<framework::DocumentTemplate>(res::IDR_RFC_READER_TYPE, rfc::rfcReaderClasses()));
  (void)registered;
}

// Both panes are made without a parent; the docks take them over, and the frame owns the docks.
// The raw pointers are therefore good as long as the frame is.
BookPaneRig::BookPaneRig() : pane(new CBookTreeView(database, &articles)), results(new CSearchResultView) {
  registerRfcReader();
  auto* books = new QDockWidget(QStringLiteral("Books"), &frame);
  books->setWidget(pane);
  frame.addDockWidget(Qt::LeftDockWidgetArea, books);
  auto* searchResult = new QDockWidget(QStringLiteral("Search Result"), &frame);
  searchResult->setWidget(results);
  frame.addDockWidget(Qt::BottomDockWidgetArea, searchResult);
  // Wired as the program wires them.
  pane->SetSearchResultProvider([this] { return results; });
  results->SetResultOpener(CSearchResultView::kBookResults, [this](int nodeId) { pane->OpenBook(nodeId); });
  // Captures the member by reference, so a test can change an answer after the rig is built and
  // the next dialog returns the new value.
  const auto answer = [this](const auto& value) {
    return [this, &value](QWidget*) {
      ++dialogsShown;
      return value;
    };
  };
  pane->SetDialogs({answer(newPath), answer(openPath), answer(findText)});
  pane->SetBookDialogs({answer(bookPath), answer(importRequest)});
  frame.resize(900, 600);
  frame.show();
}

// Runs before the members are destroyed, so pending deletions still find the frame and the
// databases.
BookPaneRig::~BookPaneRig() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

void BookPaneRig::run(int commandId) { qvtest::runPaneCommand(*pane, commandId); }

bool BookPaneRig::enabled(int commandId) { return qvtest::paneCommandEnabled(*pane, commandId); }

namespace {
// A stage whose level has not been filled yet has no child items and prints like an empty one.
QString outlineOf(QTreeWidgetItem* item) {
  QString text = item->text(0);
  if (item->childCount() == 0) return text;
  QStringList children;
  for (int i = 0; i < item->childCount(); ++i) children << outlineOf(item->child(i));
  return text + QLatin1Char('[') + children.join(QLatin1Char(' ')) + QLatin1Char(']');
}
}  // namespace

QString BookPaneRig::outline() const {
  QStringList top;
  for (int i = 0; i < pane->Tree()->topLevelItemCount(); ++i) top << outlineOf(pane->Tree()->topLevelItem(i));
  return top.join(QLatin1Char(' '));
}

// Finds only items that exist already, so a book in a stage not yet filled gives nullptr. Of
// several equal texts the first found is returned.
QTreeWidgetItem* BookPaneRig::item(const QString& text) const {
  const auto found = pane->Tree()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
  return found.isEmpty() ? nullptr : found.front();
}

void BookPaneRig::select(const QString& text) { pane->Tree()->setCurrentItem(item(text)); }

// The tree puts its editor into the viewport while a label is edited; otherwise this is nullptr.
QLineEdit* BookPaneRig::labelEditor() const { return pane->Tree()->viewport()->findChild<QLineEdit*>(); }

void BookPaneRig::finishEdit(const QString& text, int key) { qvtest::finishLabelEdit(labelEditor(), text, key); }

void BookPaneRig::open(const std::filesystem::path& path) {
  openPath = path.string();
  run(res::ID_OPEN_BOOK_DATABASE);
}

void BookPaneRig::import(const std::filesystem::path& folder, const QString& filter, bool recursive) {
  importRequest = ImportRequest{QString::fromStdString(folder.string()), filter, recursive};
  run(res::ID_BOOK_IMPORT);
}

void makeBookDatabase(const std::filesystem::path& path, const std::vector<NodeSpec>& nodes) {
  std::unique_ptr<CDatabaseLayer> database(DatabaseFactory::Instance().CreateObject("sqlite3"));
  // A failed QVERIFY leaves only this function; the calling test runs on, already marked as
  // failed.
  QVERIFY(database->Create(path.string(), {}, {}, {}));
  QVERIFY(database->CreateBookTables());
  for (const NodeSpec& node : nodes) {
    const int id = node.type == NODE_LEAF ? database->AddBook(node.parent, node.text)
                                          : database->AddBookStage(node.parent, node.text);
    // The back end returns 0 when a node could not be added.
    QVERIFY(id != 0);
  }
  database->Close();
}

std::vector<BookNodeRecord> storedBooks(const std::filesystem::path& path) {
  std::unique_ptr<CDatabaseLayer> database(DatabaseFactory::Instance().CreateObject("sqlite3"));
  std::vector<BookNodeRecord> nodes;
  // A file that cannot be opened gives the same empty list as a database without nodes.
  if (database->Open(path.string(), {}, {}, {})) database->LoadBookTree(nodes);
  database->Close();
  return nodes;
}

// A stage "Shelf" with id 1 and the book "/books/a.pdf" in it give "Shelf(0) a.pdf(1)".
std::string storedOutline(const std::filesystem::path& path) {
  std::string text;
  for (const BookNodeRecord& node : storedBooks(path))
    text +=
        (text.empty() ? "" : " ") + books::fileNamePart(node.path_name) + "(" + std::to_string(node.parent_id) + ")";
  return text;
}

void touch(const std::filesystem::path& path, const std::string& content) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << content;
}

}  // namespace booktest
