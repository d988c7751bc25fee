// The article editors as the program reaches them: the main window's "Articles" pane opens
// an article, and the program loads the editors' module from beside it at that moment. The
// module's document must live in the program's document manager, load and store through
// the program's open database and show its boxes through the program's message service.
// This program links the application, not the editors. It is built twice: beside the
// program, where the module is (QV_MODULE_BESIDE), and in the tests' folder, where none is.

#include "app/CMainFrame.h"
#include "app/CQuirevaultApp.h"
#include "app/DockingPanes.h"
#include "articles/widgets/ArticleEditors.h"
#include "articles/widgets/CArticleTreeView.h"
#include "articles/widgets/IArticleDocument.h"
#include "database/CDatabaseLayer.h"
#include "database/ContentFiles.h"
#include "framework/Document.h"
#include "framework/MessageService.h"
#include "panes/OpenDatabase.h"
#include "platform/ProgramPaths.h"
#include "platform/SqliteConnection.h"
#include "resources/ResourceIds.h"
#include "tests/support/TestEnvironment.h"

#include <QPointer>
#include <QTextEdit>
#include <QtTest/QTest>

#include <dlfcn.h>
#include <filesystem>
#include <optional>

namespace fs = std::filesystem;

namespace {

// Whether a library of that name is in the process now (it is not loaded by asking).
bool isLoaded(const std::string& library) {
  void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle) ::dlclose(handle);
  return handle != nullptr;
}

const char kQScintilla[] = "libqscintilla2_qt6.so.15";

void flushDeletes() {
  for (int round = 0; round < 3; ++round) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

class ArticleEditorsModuleTest : public QObject {
  Q_OBJECT

  QPointer<CMainFrame> m_frame;
  CArticleTreeView* m_pane = nullptr;
  int m_articleId = 0;

  CQuirevaultApp& app() { return *CQuirevaultApp::instance(); }
  CDatabaseLayer& database() { return *app().articleDatabase().get(); }

  // The stored HTML of the article, read through the program's connection.
  std::string storedHtml() {
    const fs::path files = qvtest::freshFolder("read");
    for (const char* name : {"a.html", "a.rtf", "a.code"}) database::writeContentFile(files / name, "");
    std::string language;
    if (!database().LoadArticleContent(m_articleId, {files / "a.html", files / "a.rtf", files / "a.code"}, language))
      return "(not loaded)";
    std::string html;
    database::readContentFile(files / "a.html", html);
    return html;
  }

  std::vector<framework::Document*> openArticles() { return app().m_pArticleTemplate->documents(); }

 private slots:
  void initTestCase() {
    QVERIFY(app().RegisterDocTemplates());
    m_frame = new CMainFrame();
    QVERIFY(m_frame->LoadFrame(res::IDR_MAINFRAME));
    m_frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_frame));
    QTRY_VERIFY(m_frame->panes().pane(res::IDP_ARTICLES_PANE)->hasPaneWindow());
    m_pane = qobject_cast<CArticleTreeView*>(m_frame->paneWidget(res::IDP_ARTICLES_PANE));
    QVERIFY(m_pane != nullptr);

    const fs::path path = qvtest::freshFolder("database") / "module.adb";
    m_pane->SetDialogs({[&path](QWidget*) { return std::optional<std::string>(path.string()); }, {}, {}});
    m_pane->OnNewArticleDatabase();
    QVERIFY(app().articleDatabase().isOpen());
    m_articleId = database().AddArticle(0, "Notes");
    QVERIFY(m_articleId != 0);
    const fs::path files = qvtest::freshFolder("store");
    database::writeContentFile(files / "a.html", "<p>stored text</p>");
    database::writeContentFile(files / "a.rtf", "");
    database::writeContentFile(files / "a.code", "int x;");
    QVERIFY(database().SaveArticleContent(m_articleId, {files / "a.html", files / "a.rtf", files / "a.code"}, "cpp",
                                          CDatabaseLayer::SaveCondition::Always) ==
            CDatabaseLayer::ContentSave::Stored);
    m_pane->ReloadTree();
  }

  void cleanupTestCase() {
    delete m_frame.data();
    flushDeletes();
  }

#if QV_MODULE_BESIDE

  void theFirstArticleLoadsTheEditorsFromBesideTheProgram() {
    const std::string module = (platform::programFolder() / articles::kArticleEditorsModuleName).string();
    QVERIFY(!isLoaded(module));
    QVERIFY(!isLoaded(kQScintilla));

    m_pane->OpenArticle(m_articleId);
    QVERIFY(isLoaded(module));
    QVERIFY(isLoaded(kQScintilla));

    // The program's template holds the module's document, and the program's pane knows it.
    QCOMPARE(openArticles().size(), size_t{1});
    framework::Document* document = openArticles().front();
    QCOMPARE(document->title(), QStringLiteral("Notes"));
    auto* article = dynamic_cast<IArticleDocument*>(document);
    QVERIFY(article != nullptr);
    QCOMPARE(article->GetArticleId(), m_articleId);
    QCOMPARE(m_frame->activeDocument(), document);
    m_pane->OpenArticle(m_articleId);  // activates the open one
    QCOMPARE(openArticles().size(), size_t{1});

    // Loaded from, and stored to, the program's open database.
    const QList<QTextEdit*> editors = m_frame->findChildren<QTextEdit*>();
    QTextEdit* html = nullptr;
    for (QTextEdit* editor : editors)
      if (editor->toPlainText().contains(QStringLiteral("stored text"))) html = editor;
    QVERIFY(html != nullptr);
    html->moveCursor(QTextCursor::End);
    html->insertPlainText(QStringLiteral(" and more"));
    m_pane->CloseArticleDocuments();
    flushDeletes();
    QVERIFY(openArticles().empty());
    QVERIFY(storedHtml().find("and more") != std::string::npos);
  }

  void aBoxFromTheEditorsGoesThroughTheProgramsMessageService() {
    m_pane->OpenArticle(m_articleId);
    QCOMPARE(openArticles().size(), size_t{1});
    for (QTextEdit* editor : m_frame->findChildren<QTextEdit*>())
      if (editor->toPlainText().contains(QStringLiteral("stored text"))) editor->insertPlainText(QStringLiteral("x"));
    // The store on close fails: the program's connection was closed under the document.
    QVERIFY(database().Close());
    framework::ScriptedMessages messages;
    messages.answer(QMessageBox::Discard);
    m_pane->CloseArticleDocuments();
    flushDeletes();
    QCOMPARE(messages.texts().size(), 1);
    QVERIFY(messages.texts().front().startsWith(QStringLiteral("Saving to database failed!")));
  }

  // Closing the program while a changed article is open that another program deleted:
  // one box, which keeps the program and the typed text (Cancel) or lets both go (Discard).
  void closingTheProgramOverADeletedArticleAsksOnceAndCanKeepTheText() {
    const fs::path path = qvtest::freshFolder("closing") / "closing.adb";
    m_pane->SetDialogs({[&path](QWidget*) { return std::optional<std::string>(path.string()); }, {}, {}});
    m_pane->OnNewArticleDatabase();
    QVERIFY(app().articleDatabase().isOpen());
    const int id = database().AddArticle(0, "Gone");
    m_pane->ReloadTree();
    m_pane->OpenArticle(id);
    QCOMPARE(openArticles().size(), size_t{1});
    QTextEdit* html = m_frame->findChildren<QTextEdit*>().value(0);
    QVERIFY(html != nullptr);
    html->insertPlainText(QStringLiteral("typed before the other program deleted it"));
    {
      platform::SqliteConnection other;
      other.open(path);
      QCOMPARE(other.execute("DELETE FROM tree_table;"), 0);
    }

    framework::ScriptedMessages messages;
    messages.answer(QMessageBox::Cancel);
    QVERIFY(!m_frame->close());
    QCOMPARE(messages.texts().size(), 1);
    QVERIFY2(messages.texts().front().contains(QStringLiteral("\"Gone\" was deleted from the database by another")),
             qPrintable(messages.texts().front()));
    QVERIFY(m_frame->isVisible());
    QCOMPARE(openArticles().size(), size_t{1});
    QVERIFY(html->toPlainText().contains(QStringLiteral("typed before")));

    messages.answer(QMessageBox::Discard);
    QVERIFY(m_frame->close());
    flushDeletes();
    QCOMPARE(messages.texts().size(), 2);
    QVERIFY(openArticles().empty());
    platform::SqliteConnection reader;
    reader.open(path);
    QCOMPARE(reader.scalarInt("SELECT count(*) FROM content_table;"), 0);
  }

#else

  void withoutTheModuleTheArticleDoesNotOpenAndTheUserIsTold() {
    framework::ScriptedMessages messages;
    m_pane->OpenArticle(m_articleId);
    QCOMPARE(messages.texts().size(), 1);
    QVERIFY(messages.texts().front().startsWith(QStringLiteral("The article editors could not be loaded: ")));
    QVERIFY(messages.texts().front().contains(QLatin1String(articles::kArticleEditorsModuleName)));
    flushDeletes();
    QVERIFY(openArticles().empty());
    QVERIFY(m_frame->childFrames().empty());
    QVERIFY(!isLoaded(kQScintilla));

    // Asked again, it tries again and tells again; nothing else changed.
    m_pane->OpenArticle(m_articleId);
    QCOMPARE(messages.texts().size(), 2);
    flushDeletes();
    QVERIFY(openArticles().empty());
    QVERIFY(storedHtml().find("stored text") != std::string::npos);
  }

#endif
};

int main(int argc, char** argv) {
  // The application sees no arguments (the command line would name files to open).
  int appArgc = 1;
  CQuirevaultApp application(appArgc, argv);
  ArticleEditorsModuleTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "ArticleEditorsModule_test.moc"
