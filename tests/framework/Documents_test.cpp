// Document templates and the document manager: template choice by extension, the order
// of an open, a new document per open, failed opens, and closing with Save-changes.
#include "framework/Application.h"
#include "framework/DocumentManager.h"
#include "framework/MdiFrame.h"
#include "framework/MessageService.h"
#include "resources/ResourceIds.h"
#include "tests/framework/FrameworkTests.h"
#include "tests/framework/TestDocuments.h"
#include "tests/support/TestEnvironment.h"

#include <QMdiArea>
#include <QTabBar>
#include <QtTest/QTest>

using namespace framework;

namespace qvtest {

namespace {

// Gives each slot a fresh main frame and a manager with three templates. The templates share one
// set of test classes, so only the resource id tells which was taken. The test documents note
// their opening, first update and saving in one shared journal, which the slots read back.
// Questions are answered by a ScriptedMessages that lives in the slot and must exist before the
// call that asks. Closed windows and documents go through deferred deletion, so a slot calls
// flushDeletes() before it checks that one is gone.
DocumentClasses testClasses() { return documentClasses<TestDocument, TestFrame, TestView>(); }

}  // namespace

class DocumentTest : public QObject {
  Q_OBJECT

 private:
  // Declared before the manager, so implicit destruction would also drop the manager first, the
  // order cleanup() uses.
  std::unique_ptr<MdiFrame> m_frame;
  std::unique_ptr<DocumentManager> m_manager;

  // A closed frame goes first, its document on the next round.
  void flushDeletes() {
    // The event type must be named: a plain sendPostedEvents() here would leave deferred deletes
    // for the event loop, and the QPointer checks would still find their documents.
    for (int round = 0; round < 3; ++round) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

 private slots:
  void init() {
    // The journal outlives a slot, and openLoadsThenUpdatesThenShowsANewDocumentEachTime()
    // compares it whole, so entries of an earlier slot would fail it.
    journal().clear();
    m_frame = std::make_unique<MdiFrame>();
    m_frame->show();
    m_manager = std::make_unique<DocumentManager>();
    // The order of the program: start page (no filter), RFC reader (".txt"), article.
    m_manager->addDocTemplate(std::make_unique<DocumentTemplate>(res::IDR_QUIREVAULT_TYPE, testClasses()));
    m_manager->addDocTemplate(std::make_unique<DocumentTemplate>(res::IDR_RFC_READER_TYPE, testClasses()));
    // This template has an empty filter too. The cases below expect a file with no matching
    // extension at IDR_QUIREVAULT_TYPE, the first one added, and not here.
    m_manager->addDocTemplate(std::make_unique<DocumentTemplate>(res::IDR_ARTICLE_TYPE, testClasses()));
  }

  // The flush comes last, after the manager and the frame have gone, so that no delete they leave
  // pending runs into the next slot.
  void cleanup() {
    m_manager.reset();
    m_frame.reset();
    flushDeletes();
  }

  // The dot belongs to the result and the case is kept, so whoever compares extensions has to
  // ignore case. Only the file name counts: /x.d/README has its one dot in the folder and gives an
  // empty string, while /x/name. gives a lone dot.
  void extensionIsTheTextFromTheLastDot_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("extension");
    QTest::newRow("upper case") << "/x/RFC868.TXT"
                                << ".TXT";
    QTest::newRow("dot only name") << "/x/.txt"
                                   << ".txt";
    QTest::newRow("two dots") << "/x/a.b.xml"
                              << ".xml";
    QTest::newRow("none") << "/x/README"
                          << "";
    QTest::newRow("dot in folder only") << "/x.d/README"
                                        << "";
    QTest::newRow("trailing dot") << "/x/name."
                                  << ".";
  }
  void extensionIsTheTextFromTheLastDot() {
    QFETCH(QString, path);
    QFETCH(QString, extension);
    QCOMPARE(DocumentManager::extensionOf(path), extension);
  }

  void templateIsChosenByExtension_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("resourceId");
    QTest::newRow("txt") << "/x/rfc1.txt" << res::IDR_RFC_READER_TYPE;
    QTest::newRow("TXT ignoring case") << "/x/RFC868.TXT" << res::IDR_RFC_READER_TYPE;
    QTest::newRow("a file named .txt") << "/x/.txt" << res::IDR_RFC_READER_TYPE;
    // The last dot gives ".bak", which no template filters on, so the ".txt" in the middle does
    // not bring the reader in.
    QTest::newRow("txt not last") << "/x/notes.txt.bak" << res::IDR_QUIREVAULT_TYPE;
    QTest::newRow("other") << "/x/a.adb" << res::IDR_QUIREVAULT_TYPE;
    QTest::newRow("no extension") << "/x.txt/README" << res::IDR_QUIREVAULT_TYPE;
  }
  void templateIsChosenByExtension() {
    QFETCH(QString, path);
    QFETCH(int, resourceId);
    QCOMPARE(m_manager->templateFor(path)->resourceId(), resourceId);
  }

  void docStringsComeFromTheStringTable() {
    DocumentTemplate* reader = m_manager->findTemplate(res::IDR_RFC_READER_TYPE);
    // The same ".txt" is read in Strings_test.cpp as field 4 of the string with this resource id,
    // so a change to that entry shows in both places.
    QCOMPARE(reader->filterExtension(), QStringLiteral(".txt"));
    QCOMPARE(reader->docString(DocumentTemplate::FilterName), QStringLiteral("RFC Document (*.txt)"));
    QCOMPARE(m_manager->findTemplate(res::IDR_ARTICLE_TYPE)->filterExtension(), QString());
  }

  void openLoadsThenUpdatesThenShowsANewDocumentEachTime() {
    const QString path = writeFile(QStringLiteral("RFC868.TXT"));
    // The upper-case name takes the whole path through extensionOf() and the case-blind match:
    // ".TXT" still has to reach the reader template.
    Document* first = m_manager->openDocumentFile(path);
    QVERIFY(first != nullptr);
    // Compared before the second open, which adds entries of its own. The order matters: the
    // content has to be loaded when the views get their first update.
    QCOMPARE(journal(), (QStringList{"open " + path, "initial update"}));
    QCOMPARE(first->documentTemplate()->resourceId(), res::IDR_RFC_READER_TYPE);
    QCOMPARE(first->title(), QStringLiteral("RFC868.TXT"));
    QCOMPARE(first->pathName(), path);
    // Opening the same path again must not hand back the first document. The first is still open
    // here, so the two pointers can be compared.
    Document* second = m_manager->openDocumentFile(path);
    QVERIFY(second != nullptr && second != first);
    QCOMPARE(m_frame->childFrames().size(), size_t{2});
    QCOMPARE(m_frame->activeDocument(), second);
  }

  void aFailedOpenLeavesNoDocumentAndNoWindow() {
    ScriptedMessages messages;
    // Only the folder is created, so the path is well formed and the open fails at the file
    // itself.
    const QString missing = QString::fromStdString((qvtest::freshFolder() / "missing.adb").string());
    QCOMPARE(m_manager->openDocumentFile(missing), nullptr);
    QCOMPARE(messages.texts(), QStringList{"Failed to open document."});
    // Anything the failed open gave to deleteLater() goes here, so both lists are looked at in
    // their final state.
    flushDeletes();
    QVERIFY(m_manager->documents().empty());
    QVERIFY(m_frame->childFrames().empty());
  }

  void closeCommandClosesTheActiveDocument() {
    m_manager->openDocumentFile(writeFile(QStringLiteral("a.txt")));
    // Opened last, so it is the active one. The QPointer turns null when the document is deleted,
    // which a plain pointer could not show.
    QPointer<Document> active = m_manager->openDocumentFile(writeFile(QStringLiteral("b.txt")));
    QVERIFY(m_frame->routeCommand(res::ID_FILE_CLOSE));
    flushDeletes();
    QVERIFY(active.isNull());
    QCOMPARE(m_manager->documents().size(), size_t{1});
    // One tab is left for the one remaining window, so the tab bar has followed the close.
    QCOMPARE(m_frame->tabBar()->count(), 1);
  }

  void closingAModifiedDocumentAsksToSave_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("saved");
    QTest::newRow("yes saves and closes") << int(QMessageBox::Yes) << true << true;
    QTest::newRow("no closes without saving") << int(QMessageBox::No) << true << false;
    QTest::newRow("cancel keeps it open") << int(QMessageBox::Cancel) << false << false;
  }
  void closingAModifiedDocumentAsksToSave() {
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QFETCH(bool, saved);
    QPointer<Document> doc = m_manager->openDocumentFile(writeFile(QStringLiteral("c.txt")));
    // The file is not edited, so this mark alone brings up the question; compare
    // anUnmodifiedDocumentClosesWithoutAsking().
    doc->setModified();
    journal().clear();
    ScriptedMessages messages;
    // Queued before the close, because the question is asked and answered inside close().
    messages.answer(static_cast<QMessageBox::StandardButton>(answer));
    doc->frames().front()->close();
    flushDeletes();
    QCOMPARE(messages.texts(), QStringList{"Save changes to c.txt?"});
    QCOMPARE(doc.isNull(), closed);
    // Saving is noted under the bare file name, unlike opening, which notes the full path. For the
    // No row the document is gone and this entry is absent.
    QCOMPARE(journal().contains("save c.txt"), saved);
  }

  void closingTheMainFrameAsksForEveryModifiedDocument() {
    DocumentManager& appDocuments = Application::instance()->documentManager();
    // The application's manager is not rebuilt by init(), so a template is added only if it has
    // none yet.
    if (appDocuments.templates().empty()) {
      appDocuments.addDocTemplate(std::make_unique<DocumentTemplate>(res::IDR_QUIREVAULT_TYPE, testClasses()));
    }
    // cleanup() resets m_manager alone, so this document has to be closed by the slot itself; the
    // second round below does that.
    QPointer<Document> doc = appDocuments.openDocumentFile(writeFile(QStringLiteral("e.adb")));
    doc->setModified();
    {
      // The inner scope ends this script before the next one starts, so the two rounds do not
      // share answers or recorded texts.
      ScriptedMessages messages;
      messages.answer(QMessageBox::Cancel);
      // Cancel on a single document refuses the close of the whole main frame: close() returns
      // false, and window and document stay.
      QVERIFY(!m_frame->close());
      QCOMPARE(messages.texts(), QStringList{"Save changes to e.adb?"});
    }
    QVERIFY(m_frame->isVisible());
    QVERIFY(!doc.isNull());
    ScriptedMessages messages;
    messages.answer(QMessageBox::No);
    // The document is still modified after the Cancel, so closing asks again. No lets it go
    // unsaved, and the frame closes.
    QVERIFY(m_frame->close());
    flushDeletes();
    QVERIFY(doc.isNull());
  }

  void anUnmodifiedDocumentClosesWithoutAsking() {
    QPointer<Document> doc = m_manager->openDocumentFile(writeFile(QStringLiteral("d.txt")));
    ScriptedMessages messages;
    doc->frames().front()->close();
    flushDeletes();
    QVERIFY(doc.isNull());
    // With no answer queued, a question would be settled by its default button and the document
    // would close all the same; only this check would notice it.
    QVERIFY(messages.shown().empty());
  }
};

std::unique_ptr<QObject> makeDocumentTest() { return std::make_unique<DocumentTest>(); }

}  // namespace qvtest

#include "Documents_test.moc"
