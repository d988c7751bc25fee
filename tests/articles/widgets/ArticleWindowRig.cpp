/*
 * Runs the article pane with real article documents on a new database inside a test folder, and
 * moves article content in and out of that database behind the pane's back. The constructor
 * creates the database through the pane's own command, with the file dialog answered in advance.
 * Tests add articles, open and close their windows, and compare what the editors show with what is
 * stored. Content is stored and read through short-lived second connections, so a test sees what
 * was really committed. Temporary files are steered into a subfolder, where leftovers can be
 * listed.
 */
#include "tests/articles/widgets/ArticleWindowRig.h"

#include "articles/ScintillaMessages.h"
#include "articles/editors/ArticleTemplate.h"
#include "articles/editors/CArticleDoc.h"
#include "articles/editors/CArticleView.h"
#include "articles/editors/CCodeEditView.h"
#include "articles/editors/CScintillaWnd.h"
#include "articles/widgets/CArticleTreeView.h"
#include "database/ContentFiles.h"
#include "database/DatabaseFactory.h"
#include "framework/ChildFrame.h"
#include "framework/MessageService.h"
#include "resources/ResourceIds.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QMdiArea>
#include <QProcess>
#include <QTest>

#include <algorithm>

namespace fs = std::filesystem;
namespace sci = articles::sci;

namespace articlewindowtest {
namespace {

// Opens a new connection on each call and hands it to the caller. qFatal ends the program on
// failure, so callers need no check.
std::unique_ptr<CDatabaseLayer> secondConnection(const fs::path& databasePath) {
  std::unique_ptr<CDatabaseLayer> database(DatabaseFactory::Instance().CreateObject("sqlite3"));
  if (!database->Open(databasePath.string(), {}, {}, {})) qFatal("cannot open the test database");
  return database;
}

}  // namespace

fs::path shippedSchemeFolder() { return qvtest::programFolder() / "Scheme"; }

// Gives file names without the extension, so "x.xml" yields "x". The order is whatever the
// directory iterator delivers; sort before comparing with a fixed list.
std::vector<std::string> shippedSchemeNames() {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(shippedSchemeFolder())) {
    if (entry.path().extension() == ".xml") names.push_back(entry.path().stem().string());
  }
  return names;
}

// Scintilla ends the text with a NUL, so the buffer has one byte more than the text. For "abc" the
// length is 3, the buffer 4, and the final resize drops the terminator.
std::string codeText(CCodeEditView& view) {
  CScintillaWnd& editor = *view.Scintilla();
  const auto length = static_cast<std::size_t>(editor.Send(sci::kGetTextLength));
  std::string text(length + 1, '\0');
  editor.Send(sci::kGetText, length + 1, reinterpret_cast<std::intptr_t>(text.data()));
  text.resize(length);
  return text;
}

// The byte count is passed along, so the text needs no terminator and may contain NUL bytes.
void appendCode(CCodeEditView& view, const std::string& text) {
  view.Scintilla()->Send(sci::kAppendText, text.size(), reinterpret_cast<std::intptr_t>(text.data()));
}

// The template's callbacks name `pane` before this list sets it. That works because they read the
// member when called, not when created. The old TMPDIR must be fetched here, before the body
// replaces it.
ArticleWindowRig::ArticleWindowRig(const fs::path& testFolder)
    : folder(testFolder),
      databasePath(testFolder / "articles.adb"),
      temporaryFolder(testFolder / "tmp"),
      previousTmpdir(qgetenv("TMPDIR")),
      articleTemplate(res::IDR_ARTICLE_TYPE,
                      articles::articleDocumentClasses(
                          shippedSchemeNames,
                          {&database, [this](framework::Document* document) { pane->ForgetArticleDocument(document); },
                           [this] { pane->ReloadTreeLater(); }})),
      pane(new CArticleTreeView(database, &frame)) {
  fs::create_directories(temporaryFolder);
  qputenv("TMPDIR", QByteArray::fromStdString(temporaryFolder.string()));
  pane->SetArticleTemplateProvider([this] { return &articleTemplate; });
  CArticleTreeView::Dialogs dialogs;
  // Answers the file dialog with the test path; it has to be set before the command below, which
  // asks for it.
  dialogs.chooseNewDatabase = [this](QWidget*) { return std::optional<std::string>(databasePath.string()); };
  pane->SetDialogs(dialogs);
  pane->OnNewArticleDatabase();
  if (!pane->IsDatabaseOpen()) qFatal("cannot create the test database");
  frame.resize(900, 600);
  frame.show();
}

ArticleWindowRig::~ArticleWindowRig() {
  {
    // A window a case kept open with changes that cannot be stored goes without them.
    framework::ScriptedMessages discard;
    // Applies to message boxes without a queued answer. The inner scope ends this scripting as
    // soon as the documents are closed.
    discard.answerUnqueuedWith([](const framework::MessageRequest&) { return QMessageBox::Discard; });
    pane->CloseArticleDocuments();
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // qgetenv() gives a null array for an unset variable, so that case is unset again instead of
  // being left as an empty value.
  if (previousTmpdir.isNull())
    qunsetenv("TMPDIR");
  else
    qputenv("TMPDIR", previousTmpdir);
}

// The row is added directly to the database, so the tree has to be reloaded to show it. Without
// `withContent` the article exists but `content` is ignored.
int ArticleWindowRig::addArticle(const std::string& name, const StoredContent& content, bool withContent) {
  const int id = pane->GetDatabase()->AddArticle(0, name);
  if (withContent) store(id, content);
  pane->ReloadTree();
  return id;
}

// Content passes through three files, always in the order HTML, rich text, code. They are
// overwritten on each call, and the connection closes at the end of the statement.
void ArticleWindowRig::store(int articleId, const StoredContent& content) const {
  const fs::path files = folder / "store";
  fs::create_directories(files);
  database::writeContentFile(files / "a.html", content.html);
  database::writeContentFile(files / "a.rtf", content.richText);
  database::writeContentFile(files / "a.code", content.code);
  if (secondConnection(databasePath)
          ->SaveArticleContent(articleId, {files / "a.html", files / "a.rtf", files / "a.code"}, content.language,
                               CDatabaseLayer::SaveCondition::Always) != CDatabaseLayer::ContentSave::Stored)
    qFatal("cannot store test content");
}

StoredContent ArticleWindowRig::stored(int articleId) const {
  const fs::path files = folder / "read";
  fs::create_directories(files);
  // Emptied first, so a part that the load does not write reads back as empty and not as the
  // content of an earlier call.
  for (const char* name : {"a.html", "a.rtf", "a.code"}) database::writeContentFile(files / name, "");
  StoredContent content;
  secondConnection(databasePath)
      ->LoadArticleContent(articleId, {files / "a.html", files / "a.rtf", files / "a.code"}, content.language);
  database::readContentFile(files / "a.html", content.html);
  database::readContentFile(files / "a.rtf", content.richText);
  database::readContentFile(files / "a.code", content.code);
  return content;
}

// The arguments go to the program as a list, so the SQL needs no shell quoting. The output is
// returned unchanged, line breaks included. A tool that cannot start also ends in qFatal, because
// waitForFinished() then returns false.
std::string ArticleWindowRig::tool(const std::string& sql) const {
  QProcess sqlite;
  sqlite.start(QStringLiteral("sqlite3"), {QString::fromStdString(databasePath.string()), QString::fromStdString(sql)});
  if (!sqlite.waitForFinished() || sqlite.exitCode() != 0) qFatal("the sqlite3 tool failed");
  return sqlite.readAllStandardOutput().toStdString();
}

// The document is looked up by id after the pane has opened it. One that is still closing is
// passed over, since it may carry the same id; null means no window is open for the article.
CArticleDoc* ArticleWindowRig::open(int articleId) {
  pane->OpenArticle(articleId);
  for (framework::Document* document : articleTemplate.documents()) {
    auto* article = qobject_cast<CArticleDoc*>(document);
    if (article != nullptr && article->GetArticleId() == articleId && !article->isClosing()) return article;
  }
  return nullptr;
}

// Needs a document with at least one view; gives null if the first is of another class.
CArticleView* ArticleWindowRig::articleView(CArticleDoc* document) const {
  return qobject_cast<CArticleView*>(document->views().front());
}

CHtmlTextView* ArticleWindowRig::html(CArticleDoc* document) const { return document->HtmlView(); }

CCodeEditView* ArticleWindowRig::code(CArticleDoc* document) const { return document->CodeView(); }

// Closes through the window's frame, then runs the deletions this put off. Don't use `document`
// after a close that went through.
void ArticleWindowRig::close(CArticleDoc* document) {
  document->views().front()->frame()->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Looks at the top level only; a subfolder counts as one entry.
std::vector<fs::path> ArticleWindowRig::leftoverTemporaryFiles() const {
  std::vector<fs::path> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(temporaryFolder)) files.push_back(entry.path());
  return files;
}

articletest::Tree ArticleWindowRig::tree() const { return articletest::Tree(pane->Tree()); }

}  // namespace articlewindowtest
