/*
 * Docks an article tree and a search-result list in one main window, drives them with commands,
 * clicks and label edits, and writes and reads the database files they work on. The constructor
 * registers the document template, docks the two widgets and connects them through callbacks that
 * read the rig's own fields. A test sets the answers it wants, runs a command, then compares the
 * outline, the open documents or the stored rows. The free functions at the end work on a file
 * path alone and need no rig.
 */
#include "tests/articles/widgets/ArticlePaneRig.h"

#include "database/DatabaseFactory.h"
#include "framework/Application.h"
#include "panes/COfficeTreeCtrl.h"
#include "platform/SqliteConnection.h"
#include "resources/ResourceIds.h"
#include "tests/panes/PaneCommands.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QDockWidget>
#include <QLineEdit>
#include <QTest>

#include <algorithm>

namespace articletest {

// The function-local static registers the template on the first call and hands the same one to
// later rigs, so the application object must exist before that call.
framework::DocumentTemplate& articleTemplate() {
  static framework::DocumentTemplate* registered = framework::Application::instance()->documentManager().addDocTemplate(
      std::make_unique<framework::DocumentTemplate>(
          res::IDR_ARTICLE_TYPE, framework::documentClasses<TestArticleDoc, framework::ChildFrame, framework::View>()));
  return *registered;
}

// A closing document can still be in the template's list, so it is filtered out here.
std::vector<TestArticleDoc*> openArticleDocuments() {
  std::vector<TestArticleDoc*> documents;
  for (framework::Document* document : articleTemplate().documents())
    if (!document->isClosing()) documents.push_back(dynamic_cast<TestArticleDoc*>(document));
  return documents;
}

PaneRig::PaneRig() : pane(new CArticleTreeView(database)), results(new CSearchResultView) {
  // Called for its effect: the template is registered before any command can run.
  articleTemplate();
  // Every change the pane's commands make is checked against Qt's model/view contract.
  new QAbstractItemModelTester(pane->Model(), QAbstractItemModelTester::FailureReportingMode::QtTest, pane);
  auto* articles = new QDockWidget(QStringLiteral("Articles"), &frame);
  // The dock takes ownership of the pane, and the frame owns the dock. `pane` and `results` are
  // therefore plain pointers that end with the frame.
  articles->setWidget(pane);
  frame.addDockWidget(Qt::LeftDockWidgetArea, articles);
  auto* searchResult = new QDockWidget(QStringLiteral("Search Result"), &frame);
  searchResult->setWidget(results);
  frame.addDockWidget(Qt::BottomDockWidgetArea, searchResult);
  // Wired as the program wires them.
  pane->SetSearchResultProvider([this] { return results; });
  results->SetResultOpener(CSearchResultView::kArticleResults, [this](int nodeId) { pane->OpenArticle(nodeId); });
  // Each answer is read when the dialog is asked for, so a test may change it between commands.
  // The count rises for a cancelled dialog too.
  pane->SetDialogs({[this](QWidget*) {
                      ++dialogsShown;
                      return newPath;
                    },
                    [this](QWidget*) {
                      ++dialogsShown;
                      return openPath;
                    },
                    [this](QWidget*) {
                      ++dialogsShown;
                      return findText;
                    }});
  frame.resize(900, 600);
  frame.show();
}

PaneRig::~PaneRig() {
  // Documents go first, while the pane's database is still open.
  pane->CloseArticleDocuments();
  // Runs pending deleteLater() calls now, while the frame and the database still exist; no event
  // loop does it during destruction.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void PaneRig::run(int commandId) { qvtest::runPaneCommand(*pane, commandId); }

bool PaneRig::enabled(int commandId) { return qvtest::paneCommandEnabled(*pane, commandId); }

namespace {
// Recurses depth first; a leaf gives its bare text. A node A with children b and c, where c holds
// d, gives "A[b c[d]]".
QString outlineOf(const Node& item) {
  QString text = item->text(0);
  if (item->childCount() == 0) return text;
  QStringList children;
  for (int i = 0; i < item->childCount(); ++i) children << outlineOf(item->child(i));
  return text + QLatin1Char('[') + children.join(QLatin1Char(' ')) + QLatin1Char(']');
}
}  // namespace

QString PaneRig::outline() const {
  QStringList top;
  for (int i = 0; i < tree()->topLevelItemCount(); ++i) top << outlineOf(tree()->topLevelItem(i));
  return top.join(QLatin1Char(' '));
}

void doubleClickAt(QWidget* widget, QPoint position) {
  // QTest's double click is the second click's event alone: the first click comes before.
  QTest::mousePress(widget, Qt::LeftButton, {}, position);
  QTest::mouseRelease(widget, Qt::LeftButton, {}, position);
  QTest::mouseDClick(widget, Qt::LeftButton, {}, position);
  QTest::mouseRelease(widget, Qt::LeftButton, {}, position);
}

// Scrolling comes first because visualRect() gives a usable position only for a row that is laid
// out in view. The rectangle is in viewport coordinates, so the viewport gets the clicks.
void PaneRig::doubleClick(const QString& text) {
  QTreeView* tree = pane->Tree();
  tree->scrollTo(item(text));
  doubleClickAt(tree->viewport(), tree->visualRect(item(text)).center());
}

Node PaneRig::item(const QString& text) const { return tree()->find(text); }

// Item views create their editors as children of the viewport, so the search starts there.
QLineEdit* PaneRig::labelEditor() const { return pane->Tree()->viewport()->findChild<QLineEdit*>(); }

void PaneRig::finishEdit(const QString& text, int key) { qvtest::finishLabelEdit(labelEditor(), text, key); }

// A failed QVERIFY or QCOMPARE returns from this function only, not from the test that called it.
void makeDatabase(const std::filesystem::path& path, const std::vector<NodeSpec>& nodes) {
  std::unique_ptr<CDatabaseLayer> database(DatabaseFactory::Instance().CreateObject("sqlite3"));
  QVERIFY(database->Create(path.string(), {}, {}, {}));
  QVERIFY(database->CreateArticleTables());
  database->Close();
  // Rows written as given, as another program may have: a node may name a parent that
  // comes later, or none that is stored, which the program itself never adds.
  platform::SqliteConnection writer;
  writer.open(path);
  auto insert = writer.prepare("INSERT INTO tree_table (parent_id, type, name) VALUES (?1, ?2, ?3);");
  // One prepared statement serves all rows: each pass binds all three values anew and expects
  // exactly one inserted row.
  for (const NodeSpec& node : nodes) {
    insert.bindInt(1, node.parent);
    insert.bindInt(2, node.type);
    insert.bindText(3, node.name);
    QCOMPARE(insert.execute(), 1);
  }
}

std::vector<ArticleNodeRecord> storedNodes(const std::filesystem::path& path) {
  std::unique_ptr<CDatabaseLayer> database(DatabaseFactory::Instance().CreateObject("sqlite3"));
  std::vector<ArticleNodeRecord> nodes;
  // A file that cannot be opened gives an empty list, just like a database without nodes.
  if (database->Open(path.string(), {}, {}, {})) database->LoadArticleTree(nodes);
  database->Close();
  return nodes;
}

// An empty stored name comes back as an empty string, which differs from nullopt for an unknown
// id.
std::optional<std::string> storedName(const std::filesystem::path& path, int id) {
  for (const ArticleNodeRecord& node : storedNodes(path))
    if (node.id == id) return node.name;
  return std::nullopt;
}

}  // namespace articletest
