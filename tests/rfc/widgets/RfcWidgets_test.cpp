// The number dialog, the RFC reader window and the Open RFC command, offscreen.
#include "framework/Application.h"
#include "framework/ChildFrame.h"
#include "framework/DocumentTemplate.h"
#include "framework/MdiFrame.h"
#include "framework/MessageService.h"
#include "resources/ResourceIds.h"
#include "resources/StringTable.h"
#include "rfc/widgets/CInputRFCNumDlg.h"
#include "rfc/widgets/CRFCReaderDoc.h"
#include "rfc/widgets/CRFCReaderFrame.h"
#include "rfc/widgets/CRFCReaderView.h"
#include "rfc/widgets/OpenRfcCommand.h"
#include "rfc/widgets/RfcReaderClasses.h"
#include "tests/support/FontChecks.h"
#include "tests/support/LoopbackServers.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WindowChecks.h"

#include <QAction>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextBlock>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <algorithm>
#include <deque>
#include <fstream>
#include <optional>

namespace fs = std::filesystem;
using framework::MessageIcon;
using framework::ScriptedMessages;

namespace {

QString qpath(const fs::path& path) { return QString::fromStdString(path.string()); }

fs::path rfcFile(const char* name) { return qvtest::dataFolder() / "rfc" / name; }

// Writes the bytes as given, "\r\n" and zero bytes included. The temporary stream closes at the
// end of its statement, so the returned path can be opened at once.
fs::path writeText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

}  // namespace

// Qt Test runs the private slots as tests, with init() before and cleanup() after each one, so
// every test starts with a new main window and template. The helpers ahead of the slots are
// ordinary methods and do not run by themselves.
class RfcWidgetsTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<framework::MdiFrame> m_frame;
  std::unique_ptr<framework::DocumentTemplate> m_template;

  // Null when the template opens nothing or a document of another class, since qobject_cast passes
  // null on. Tests of a refused file rely on that.
  CRFCReaderDoc* open(const fs::path& path) {
    return qobject_cast<CRFCReaderDoc*>(m_template->openDocumentFile(qpath(path), true));
  }
  // Needs a document with at least one frame: front() on an empty list is undefined.
  static CRFCReaderFrame* frameOf(CRFCReaderDoc* doc) { return qobject_cast<CRFCReaderFrame*>(doc->frames().front()); }
  static CRFCReaderView* viewOf(CRFCReaderDoc* doc) { return frameOf(doc)->readerView(); }
  // The vertical scroll bar of a QPlainTextEdit counts lines, not pixels. As the reader does not
  // wrap, its value is the number of the top block, from 0, and compares directly with lineOf().
  static int firstVisibleLine(CRFCReaderDoc* doc) { return viewOf(doc)->textEdit()->verticalScrollBar()->value(); }
  static int lineOf(CRFCReaderDoc* doc, int position) {
    return viewOf(doc)->textEdit()->document()->findBlock(position).blockNumber();
  }
  // Objects given to deleteLater() normally wait until control returns to the event loop. Sending
  // the deferred deletes here frees them before the caller goes on, for example before cleanup()
  // destroys the template and the main window.
  void closeAll() {
    for (framework::ChildFrame* frame : m_frame->childFrames()) frame->document()->closeDocument();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

 private slots:
  // The window is shown with a fixed size because visible regions, scroll positions, focus and
  // mouse clicks are checked on it.
  void init() {
    m_frame = std::make_unique<framework::MdiFrame>();
    m_frame->resize(1000, 700);
    m_frame->show();
    m_template = std::make_unique<framework::DocumentTemplate>(res::IDR_RFC_READER_TYPE, rfc::rfcReaderClasses());
  }
  // Qt Test calls this after a failed test too, so windows left open by an early return are closed
  // here. Documents go first, then the template, then the frame.
  void cleanup() {
    closeAll();
    m_template.reset();
    m_frame.reset();
  }

  void numberDialogAcceptsOnlyWholeNumbersFrom1To10000() {
    struct Case {
      const char* text;
      bool accepted;
      unsigned number;
      const char* refusal;
    };
    // The range is tried at both ends and one step outside: 0 and 10001 are integers out of range,
    // while the empty text gets the other message. Twenty nines exceed even 64 bits (about 1.8e19)
    // and count as no integer.
    const Case cases[] = {
        {"0", false, 0, "Please enter an integer between 1 and 10000."},
        {"1", true, 1, ""},
        {"10000", true, 10000, ""},
        {"10001", false, 0, "Please enter an integer between 1 and 10000."},
        {"", false, 0, "Please enter an integer."},
        {"99999999999999999999", false, 0, "Please enter an integer."},  // no wrap-around
    };
    for (const Case& c : cases) {
      // Records the messages shown while it lives. A new one per case keeps a refusal of one text
      // from being counted for the next.
      ScriptedMessages messages;
      CInputRFCNumDlg dialog;
      QCOMPARE(dialog.windowTitle(), QStringLiteral("Input RFC number:"));
      QCOMPARE(dialog.numberEdit()->text(), QString());  // a first dialog offers nothing to refuse
      dialog.show();
      // setText() does not consult a validator, so each text reaches the check behind OK as it
      // stands, even one that could not be typed.
      dialog.numberEdit()->setText(QString::fromLatin1(c.text));
      QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
      // A dialog that was refused still has its initial result, which equals Rejected. The
      // visibility check below tells that it stayed open for another try.
      QCOMPARE(dialog.result() == QDialog::Accepted, c.accepted);
      QCOMPARE(dialog.isVisible(), !c.accepted);
      QCOMPARE(dialog.number(), c.number);
      if (c.accepted) {
        QVERIFY(messages.shown().empty());
      } else {
        QCOMPARE(messages.texts(), QStringList{QString::fromLatin1(c.refusal)});
        QCOMPARE(messages.shown().front().icon, MessageIcon::Warning);
      }
    }
  }

  void numberDialogTakesDigitsOnlyAndCancelsWithoutChecking() {
    ScriptedMessages messages;
    CInputRFCNumDlg dialog;
    dialog.show();
    QVERIFY2(qvtest::captionFits(dialog), "the caption shows whole in the title bar");
    dialog.numberEdit()->clear();
    QTest::keyClicks(dialog.numberEdit(), QStringLiteral("7a9-1 "));
    QCOMPARE(dialog.numberEdit()->text(), QStringLiteral("791"));
    // OK would refuse 0 with a message, so an empty message list after Escape shows that
    // cancelling skips the check.
    dialog.numberEdit()->setText(QStringLiteral("0"));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(messages.shown().empty());
  }

  // The box offers the last number asked for, ready to be typed over; OK takes it as it is.
  void numberDialogOffersTheLastNumberAskedFor() {
    ScriptedMessages messages;
    CInputRFCNumDlg dialog(nullptr, 791);
    QCOMPARE(dialog.numberEdit()->text(), QStringLiteral("791"));
    // The offered number is selected as a whole, which is what lets the first typed key replace
    // it.
    QCOMPARE(dialog.numberEdit()->selectedText(), QStringLiteral("791"));
    dialog.show();
    QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.number(), 791u);
    QVERIFY(messages.shown().empty());

    // With the selection, typing 20 leaves "20"; with the caret merely behind the offered number
    // it would become "79120".
    CInputRFCNumDlg typedOver(nullptr, 791);
    typedOver.show();
    QTest::keyClicks(typedOver.numberEdit(), QStringLiteral("20"));
    QCOMPARE(typedOver.numberEdit()->text(), QStringLiteral("20"));
  }

  void readerShowsTheTextWithBothIndexesAndJumps() {
    CRFCReaderDoc* doc = open(rfcFile("rfc791.txt"));
    QVERIFY(doc != nullptr);
    CRFCReaderFrame* frame = frameOf(doc);
    QPlainTextEdit* edit = viewOf(doc)->textEdit();

    // Read-only, unwrapped, no undo history that could strip the marking.
    QVERIFY(edit->isReadOnly());
    QCOMPARE(edit->lineWrapMode(), QPlainTextEdit::NoWrap);
    QVERIFY(!edit->document()->isUndoAvailable());
    QVERIFY(qvtest::drawsMonospaced(edit->document()->defaultFont()));
    // "\r\n" became one separator: the view holds the file's text without '\r'.
    QString expected = QString::fromStdString(rfctest::readFile(rfcFile("rfc791.txt")));
    expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QCOMPARE(edit->toPlainText(), expected);

    // Docks on the right, "Section" in front of "Page".
    QCOMPARE(frame->sectionDock()->windowTitle(), QStringLiteral("Section"));
    QCOMPARE(frame->pageDock()->windowTitle(), QStringLiteral("Page"));
    // The child window's client is a main window of its own, so the two docks belong to this
    // reader and not to the application's frame.
    auto* client = qobject_cast<QMainWindow*>(frame->widget());
    QVERIFY(client != nullptr);
    QCOMPARE(client->dockWidgetArea(frame->sectionDock()), Qt::RightDockWidgetArea);
    // tabifiedDockWidgets() lists the other docks of the tab group, not the one asked about, so
    // the page dock alone is expected.
    QCOMPARE(client->tabifiedDockWidgets(frame->sectionDock()), QList<QDockWidget*>{frame->pageDock()});
    // A dock behind another tab has an empty visible region, which is how the front one is told
    // from the other.
    QVERIFY(!frame->sectionDock()->visibleRegion().isEmpty());
    QVERIFY(frame->pageDock()->visibleRegion().isEmpty());

    // Trees: pages in position order; sections nested by their numbering.
    const rfc::PageIndex& pages = doc->GetPages();
    QCOMPARE(frame->pageTree()->topLevelItemCount(), int(pages.size()));
    int ordinal = 0;
    // The index is ordered by text position and maps it to the label, so walking it gives the
    // order the tree must have.
    for (const auto& entry : pages) {
      QCOMPARE(frame->pageTree()->topLevelItem(ordinal)->text(0), QString::fromStdString(entry.second));
      ++ordinal;
    }
    // The fifth item carries 4, the zero-based index that GoToPage() takes further down.
    QCOMPARE(frame->pageTree()->topLevelItem(4)->data(0, Qt::UserRole).toInt(), 4);
    const auto& headings = doc->GetSections().headings;
    int items = 0;
    // The iterator also visits nested items. The total must equal the number of headings, although
    // the top level holds fewer.
    for (QTreeWidgetItemIterator it(frame->sectionTree()); *it; ++it) ++items;
    QCOMPARE(items, int(headings.size()));
    QTreeWidgetItem* first = frame->sectionTree()->topLevelItem(0);
    QCOMPARE(first->text(0), QString::fromStdString(headings.at(0)));
    QVERIFY(frame->sectionTree()->topLevelItemCount() < int(headings.size()));  // some nest

    // Headings bold, page lines grey italic.
    const auto [start, end] = doc->GetSections().ranges.front();
    QTextCursor heading(edit->document());
    // charFormat() reports the character before the cursor, so start + 1 reads the heading's first
    // character.
    heading.setPosition(start + 1);
    QCOMPARE(heading.charFormat().fontWeight(), int(QFont::Bold));
    // The index holds the position of the label. The mark covers the label's whole line, so the
    // line's first character is tested, not the label.
    const QTextBlock pageLine = edit->document()->findBlock(pages.begin()->first);
    QTextCursor footer(edit->document());
    footer.setPosition(pageLine.position() + 1);
    QVERIFY(footer.charFormat().fontItalic());
    QCOMPARE(footer.charFormat().foreground().color(), QColor(192, 192, 192));

    // Opening goes to the first section; choosing a page scrolls its line to the top.
    QCOMPARE(firstVisibleLine(doc), lineOf(doc, start));
    // Making the item current is enough to jump; no click is needed.
    frame->pageTree()->setCurrentItem(frame->pageTree()->topLevelItem(4));
    // The map has no access by number: four steps from the first entry give the fifth page, the
    // one with index 4.
    const int pageFive = std::next(pages.begin(), 4)->first;
    QCOMPARE(firstVisibleLine(doc), lineOf(doc, pageFive));
    QCOMPARE(edit->textCursor().position(), edit->document()->findBlock(pageFive).position());
    QVERIFY(!edit->textCursor().hasSelection());

    // Choosing what is already the top line leaves the caret alone.
    QTextCursor moved(edit->document());
    // Three characters into the same line, the caret moves but the top line does not change.
    moved.setPosition(edit->textCursor().position() + 3);
    edit->setTextCursor(moved);
    // Had the jump run again, the caret would be back at the start of the line, three characters
    // earlier.
    viewOf(doc)->GoToPage(4);
    QCOMPARE(edit->textCursor().position(), moved.position());

    // A section deep in the text.
    const int last = int(headings.size()) - 1;
    viewOf(doc)->GoToSection(last);
    // A heading may span several lines, so only its first is compared with the caret's line. Near
    // the end of the text the scroll bar may stop before a heading reaches the top, so the caret
    // tells where the jump went.
    QCOMPARE(edit->textCursor().block().text(), QString::fromStdString(headings.at(last)).section('\n', 0, 0));
  }

  // However a reader is opened, its first section is its first visible line: opened at
  // once (as Open RFC does), from a double click in a tree of a pane that holds the focus
  // (a book or a search result), and before the main window shows (a file on the command
  // line). Giving the new window the focus must not move the text to what an index tree
  // happens to make current.
  void readerOpensAtItsFirstSectionHoweverItIsOpened() {
    enum class Route { Directly, FromAFocusedPane, BeforeTheWindowShows };
    const fs::path rfc = rfcFile("rfc2616.txt");
    // The main window is the pane's parent and the pane is the tree's, so both are deleted with
    // the main window in cleanup().
    auto* pane = new QDockWidget(QStringLiteral("Books"), m_frame.get());
    auto* books = new QTreeWidget(pane);
    books->setHeaderHidden(true);
    books->addTopLevelItem(new QTreeWidgetItem(QStringList(QStringLiteral("rfc2616.txt"))));
    pane->setWidget(books);
    m_frame->addDockWidget(Qt::LeftDockWidgetArea, pane);
    CRFCReaderDoc* opened = nullptr;
    // The reader is opened from inside the tree's signal, that is, while the focused pane is still
    // handling the mouse event.
    connect(books, &QTreeWidget::itemDoubleClicked, this, [&] { opened = open(rfc); });

    for (const Route route : {Route::Directly, Route::FromAFocusedPane, Route::BeforeTheWindowShows}) {
      // Cleared for each route, so one that opens nothing fails at the null check and does not
      // pass on the closed document of the route before.
      opened = nullptr;
      if (route == Route::Directly) opened = open(rfc);
      if (route == Route::FromAFocusedPane) {
        // A widget gets the keyboard focus only in the active window, so setFocus() has to wait
        // for the activation.
        m_frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_frame.get()));
        books->setFocus();
        // visualItemRect() is in coordinates of the viewport, so the mouse events below go to the
        // viewport and not to the tree.
        const QRect item = books->visualItemRect(books->topLevelItem(0));
        // A press, then the double click: the tree opens what the press chose.
        QTest::mousePress(books->viewport(), Qt::LeftButton, {}, item.center());
        QTest::mouseDClick(books->viewport(), Qt::LeftButton, {}, item.center());
      }
      if (route == Route::BeforeTheWindowShows) {
        // Opened in a hidden window, the text gets its final layout only when the window shows.
        // Waiting for the exposure lets that happen before the position is checked.
        m_frame->hide();
        opened = open(rfc);
        m_frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
      }
      QVERIFY(opened != nullptr);
      // Focus and layout events still queued could move the text, so they are delivered before the
      // checks.
      QCoreApplication::processEvents();
      const int firstSection = lineOf(opened, opened->GetSections().ranges.front().first);
      // Guards the checks below: a reader left at the top of the text or at its first page entry
      // would show a clearly different line.
      QVERIFY(firstSection > 100);  // well below the page-1 footer
      QCOMPARE(firstVisibleLine(opened), firstSection);
      QCOMPARE(viewOf(opened)->textEdit()->textCursor().block().blockNumber(), firstSection);
      // The next route has to open the file afresh, not meet a reader that is already there.
      closeAll();
    }
  }

  void readerAnswersCopyAndSelectAllButNoEditing() {
    CRFCReaderDoc* doc = open(rfcFile("rfc20.txt"));
    QVERIFY(doc != nullptr);
    QPlainTextEdit* edit = viewOf(doc)->textEdit();
    // A new cursor stands at position 0 without a selection, so Copy has nothing to act on at
    // first.
    edit->setTextCursor(QTextCursor(edit->document()));
    const QString text = edit->toPlainText();
    QAction* copy = m_frame->commandAction(res::ID_EDIT_COPY);
    QAction* selectAll = m_frame->commandAction(res::ID_EDIT_SELECT_ALL);
    const QList<QAction*> editing{m_frame->commandAction(res::ID_EDIT_CUT), m_frame->commandAction(res::ID_EDIT_PASTE),
                                  m_frame->commandAction(res::ID_EDIT_UNDO)};
    const auto editingDisabled = [&editing] {
      return std::none_of(editing.begin(), editing.end(), [](QAction* a) { return a->isEnabled(); });
    };
    // With text on the clipboard, Paste cannot be disabled merely for want of something to paste.
    // The text also differs from the RFC, so a Copy that does nothing is noticed.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    // Brings the actions up to date once by hand. After this call the test triggers no further
    // update, so Copy has to follow the selection by itself.
    m_frame->updateCommandStates();
    QVERIFY2(!copy->isEnabled(), "nothing selected");
    QVERIFY(selectAll->isEnabled());
    QVERIFY(editingDisabled());

    // The menu item or tool bar button triggers the action; Copy follows the selection at once.
    selectAll->trigger();
    QCOMPARE(edit->textCursor().selectionStart(), 0);
    // A line break takes one position in the document and one character in the plain text, so the
    // end of the selection equals the text's length.
    QCOMPARE(edit->textCursor().selectionEnd(), text.size());
    QVERIFY(copy->isEnabled());
    QVERIFY(editingDisabled());
    copy->trigger();
    // Inside a document, lines end in paragraph separators. The clipboard must hold them as '\n',
    // the form toPlainText() gives.
    QCOMPARE(QGuiApplication::clipboard()->text(), text);
    QCOMPARE(edit->toPlainText(), text);

    // Setting a cursor without a selection drops the current one, and Copy must go off at once as
    // well.
    edit->setTextCursor(QTextCursor(edit->document()));
    QVERIFY(!copy->isEnabled());
  }

  void readerOpensTextsWithoutIndexesAndNeverWritesTheFile() {
    const fs::path folder = qvtest::freshFolder("reader-small");
    struct Case {
      const char* name;
      std::string text;
      int caretLineIsPageLine;  // -1: caret at 0
    };
    const fs::path empty = writeText(folder / "empty.txt", "");
    const fs::path pagesOnly =
        writeText(folder / "pages.txt", std::string(200, '\n') + "x [Page 1]\n" + std::string(200, '\n'));
    // The length is given because a C string would end at its first byte, the zero. It is 4 odd
    // bytes + 8 for the label + 2 for the break + 8 for the heading + 2 = 24.
    const fs::path binary = writeText(folder / "binary.txt", std::string("\0\xff\xfe\x01[Page 2]\r\n1.  Zero\r\n", 24));

    CRFCReaderDoc* none = open(empty);
    QVERIFY(none != nullptr);
    QCOMPARE(frameOf(none)->sectionTree()->topLevelItemCount(), 0);
    QCOMPARE(frameOf(none)->pageTree()->topLevelItemCount(), 0);
    // With neither a section nor a page to go to, the caret stays at the start.
    QCOMPARE(viewOf(none)->textEdit()->textCursor().position(), 0);

    CRFCReaderDoc* onlyPages = open(pagesOnly);
    QCOMPARE(frameOf(onlyPages)->pageTree()->topLevelItemCount(), 1);
    // Without sections the reader opens at the first page line.
    QCOMPARE(firstVisibleLine(onlyPages), 200);

    // Bytes that are not UTF-8 are shown as U+FFFD; a zero byte ends nothing.
    CRFCReaderDoc* odd = open(binary);
    QCOMPARE(frameOf(odd)->sectionTree()->topLevelItemCount(), 1);
    // The zero byte stays a character of its own, and 0xFF and 0xFE become one U+FFFD each, not
    // one for both.
    QVERIFY(viewOf(odd)->textEdit()->toPlainText().startsWith(QString(QChar(0)) + QChar(0xFFFD) + QChar(0xFFFD)));

    // Save writes nothing; the document never counts as modified.
    const std::string before = rfctest::readFile(binary);
    // Saving must report success although it leaves the file untouched.
    QVERIFY(odd->doFileSave());
    QVERIFY(!odd->isModified());
    QCOMPARE(rfctest::readFile(binary), before);
  }

  void readerRefusesAFileThatCannotBeRead() {
    ScriptedMessages messages;
    // The folder exists but the file does not. The user gets one message, and no empty child
    // window may be left behind.
    QVERIFY(open(qvtest::freshFolder("reader-missing") / "rfc9.txt") == nullptr);
    QCOMPARE(messages.shown().size(), size_t{1});
    QVERIFY(m_frame->childFrames().empty());
  }

  void openRfcOpensLocalFilesAndReportsMissingOnesOnTheGuiThread() {
    const fs::path folder = qvtest::freshFolder("open-local");
    fs::copy_file(rfcFile("rfc20.txt"), folder / "rfc20.txt");
    // The answers of four dialogs in order: 20, cancel, 20 again, then 30. Each call takes one
    // off, so a fifth call would find the queue empty.
    std::deque<std::optional<unsigned>> answers = {20u, std::nullopt, 20u, 30u};
    // Collects what each dialog was offered: 0 before anything was asked, then 20, which the
    // cancelled second dialog leaves in place for the third and the fourth.
    std::vector<unsigned> offered;
    // The command gets its template, its number dialog and its download from callables, so the
    // test can script the answers and choose the folders while the rest runs as usual.
    rfc::OpenRfcCommand command([this] { return m_template.get(); },
                                [&answers, &offered](QWidget*, unsigned lastNumber) {
                                  offered.push_back(lastNumber);
                                  auto answer = answers.front();
                                  answers.pop_front();
                                  return answer;
                                },
                                [&folder](unsigned number) {
                                  // No mirror is set, so a number without a file in this folder
                                  // ends as not found and nothing is requested over the network.
                                  rfc::RfcLocations where;
                                  where.localFolders = {folder.string() + "/"};
                                  return std::make_unique<rfc::CRFCDownload>(number, where);
                                });
    ScriptedMessages messages;

    // The frame routes Ctrl+Alt+R (res::ID_OPEN_RFC) to the command.
    m_frame->onCommand(res::ID_OPEN_RFC, [&] { command.OnOpenRfc(m_frame.get()); });
    QVERIFY(m_frame->routeCommand(res::ID_OPEN_RFC));
    QTRY_COMPARE(m_template->documents().size(), size_t{1});  // opened from the queued message
    QCOMPARE(m_template->documents().front()->pathName(), qpath(folder / "rfc20.txt"));
    command.OnOpenRfc(m_frame.get());  // cancelled: nothing happens
    command.OnOpenRfc(m_frame.get());  // the same RFC again: a second window
    QTRY_COMPARE(m_template->documents().size(), size_t{2});
    command.OnOpenRfc(m_frame.get());  // rfc30.txt is nowhere and no mirror is configured
    QTRY_COMPARE(messages.shown().size(), size_t{1});
    // The text of old, then where the file was looked for.
    const QStringList lines = messages.texts().front().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], QString::fromStdString(res::loadString(res::IDS_RFC_NOT_FOUND)));
    // The wording is also compared as a literal, spelling included, so a change in the string
    // table shows here.
    QCOMPARE(lines[0], QStringLiteral("Sorry, Brenwick Quirevault cannot find the specify RFC document."));
    QCOMPARE(lines[1], "Looked for " + qpath(folder / "rfc30.txt") + "; no mirror is configured.");
    QCOMPARE(messages.shown().front().icon, MessageIcon::Error);
    // Exactly one message, given on the GUI thread: the search runs on a worker, and widgets may
    // be used only on the GUI thread.
    QCOMPARE(messages.answeredOnGuiThread(), std::vector<bool>{true});
    // Gives a second report, if one were queued, the chance to arrive before the counts are
    // checked again.
    QCoreApplication::processEvents();
    QCOMPARE(messages.shown().size(), size_t{1});  // once per request
    QCOMPARE(m_template->documents().size(), size_t{2});
    // Each dialog offered the number asked for last; a cancelled one changes nothing.
    QCOMPARE(offered, (std::vector<unsigned>{0, 20, 20, 20}));
  }

  void openRfcDownloadsFromAMirrorAndDropsReplacedRequests() {
    rfctest::PythonHttpServer mirror(qvtest::dataFolder() / "rfc");
    // The reply has no Content-Length, so in HTTP/1.0 only the end of the connection ends its
    // body. Held open, the download neither completes nor fails.
    rfctest::ScriptedServer silent("HTTP/1.0 200 OK\r\n\r\nslow", true);
    const fs::path folder = qvtest::freshFolder("open-remote");
    std::deque<unsigned> numbers = {2616, 791};
    rfc::OpenRfcCommand command([this] { return m_template.get(); },
                                [&numbers](QWidget*, unsigned) {
                                  const unsigned number = numbers.front();
                                  numbers.pop_front();
                                  return std::optional<unsigned>(number);
                                },
                                [&](unsigned number) {
                                  // The folder starts empty, so both numbers have to be fetched
                                  // from a mirror.
                                  rfc::RfcLocations where;
                                  where.localFolders = {folder.string() + "/"};
                                  // 2616 hangs on a silent mirror until it is replaced; 791 comes from the real one.
                                  where.remoteAddresses = {number == 2616 ? silent.address() : mirror.address()};
                                  return std::make_unique<rfc::CRFCDownload>(number, where);
                                });
    ScriptedMessages messages;
    command.OnOpenRfc(m_frame.get());
    // Waits until the server has the request, so the second command replaces a download that is
    // really running.
    QTRY_COMPARE(silent.requests().size(), size_t{1});
    command.OnOpenRfc(m_frame.get());  // replaces the hanging request
    QTRY_COMPARE(m_template->documents().size(), size_t{1});
    auto* doc = qobject_cast<CRFCReaderDoc*>(m_template->documents().front());
    // The document's path lies in the local folder: the download is stored there and opened from
    // there.
    QCOMPARE(doc->pathName(), qpath(folder / "rfc791.txt"));
    QCOMPARE(frameOf(doc)->pageTree()->topLevelItemCount(), 23);
    QVERIFY(frameOf(doc)->sectionTree()->topLevelItemCount() > 0);
    QCoreApplication::processEvents();
    // The replaced request must stay silent: no message, no second document and, as checked below,
    // no partial file under the RFC's name.
    QVERIFY(messages.shown().empty());
    QCOMPARE(m_template->documents().size(), size_t{1});
    QVERIFY(!fs::exists(folder / "rfc2616.txt"));

    // A command destroyed during its download (the frame closing) reports nothing.
    {
      // Lives only in this block, so it is destroyed at the closing brace while its download still
      // hangs.
      rfc::OpenRfcCommand closing([this] { return m_template.get(); },
                                  [](QWidget*, unsigned) { return std::optional<unsigned>(2616); },
                                  [&](unsigned number) {
                                    rfc::RfcLocations where;
                                    where.localFolders = {folder.string() + "/"};
                                    where.remoteAddresses = {silent.address()};
                                    return std::make_unique<rfc::CRFCDownload>(number, where);
                                  });
      closing.OnOpenRfc(m_frame.get());
      // The second request this server sees, after the replaced one above. Only then is the worker
      // known to be waiting for the reply.
      QTRY_COMPARE(silent.requests().size(), size_t{2});
    }
    // A report queued before the command was destroyed would be delivered here.
    QCoreApplication::processEvents();
    QVERIFY(messages.shown().empty());
    // The count covers the workers of both abandoned downloads. They end a little later than their
    // requests, so the test waits for zero and leaves none running into the next one.
    QTRY_COMPARE(rfc::CRFCDownload::RunningWorkers(), 0);
  }

  // The status stays until the download ends, also after a menu was opened and an item
  // with a prompt hovered (the prompt shows meanwhile).
  void openRfcSaysWhatIsFetchedWhileTheDownloadRuns() {
    // The mirror holds the connection without a word until it is stopped.
    std::optional<rfctest::ScriptedServer> silent(std::in_place, "", true);
    // Copied while the server exists, because the server is destroyed before the test ends.
    const std::string mirror = silent->address();
    const fs::path folder = qvtest::freshFolder("open-status");
    rfc::OpenRfcCommand command([this] { return m_template.get(); },
                                [](QWidget*, unsigned) { return std::optional<unsigned>(20); },
                                [&](unsigned number) {
                                  rfc::RfcLocations where;
                                  where.localFolders = {folder.string() + "/"};
                                  where.remoteAddresses = {mirror};
                                  return std::make_unique<rfc::CRFCDownload>(number, where);
                                });
    ScriptedMessages messages;
    QMenu* menu = m_frame->menuBar()->addMenu(QStringLiteral("&File"));
    QAction* item = menu->addAction(QStringLiteral("Open RFC"));
    item->setStatusTip(QStringLiteral("Open a RFC document from local file system or remote server."));
    const QString fetching = QStringLiteral("Fetching rfc20.txt from 127.0.0.1...");
    command.OnOpenRfc(m_frame.get());
    QTRY_COMPARE(silent->requests().size(), size_t{1});
    // The request reaching the server does not mean that the progress report has reached the GUI
    // thread, so this is awaited too.
    QTRY_COMPARE(m_frame->statusBar()->currentMessage(), fetching);

    m_frame->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_frame.get()));
    QMenuBar* bar = m_frame->menuBar();
    // actionGeometry() is relative to the menu bar, which is also the widget that gets the click.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    // Hovering an item makes Qt show its status tip as the status bar's message, in place of the
    // fetch status.
    QTest::mouseMove(menu, menu->actionGeometry(item).center());
    QTRY_COMPARE(m_frame->statusBar()->currentMessage(), item->statusTip());
    QTest::mouseMove(menu, QPoint(-10, -10));  // off the item: its prompt goes
    menu->hide();
    QCoreApplication::processEvents();
    // Leaving the item sends an empty tip, which clears the status bar's temporary message. A
    // fetch status shown just once would be gone by now, so it must have been put back.
    QCOMPARE(m_frame->statusBar()->currentMessage(), fetching);

    silent.reset();  // the download fails and ends
    QTRY_COMPARE(messages.shown().size(), size_t{1});
    // The status goes with the download, so nothing claims to be fetching once the failure is
    // reported.
    QCOMPARE(m_frame->statusBar()->currentMessage(), QString());
    QTRY_COMPARE(rfc::CRFCDownload::RunningWorkers(), 0);
  }

  // Every character, not just a sample: bold exactly inside the heading ranges, grey
  // italics exactly on the lines that hold a page label (without their line break), both
  // where a heading line is also a page line, nothing on the rest. And the document is
  // the one a plain text edit given the same text and the same marks makes: same blocks,
  // same block formats, same format for every character.
  void readerMarksExactlyTheHeadingsAndPageLines() {
    const fs::path folder = qvtest::freshFolder("reader-marking");
    // Positions count UTF-16 units and one per line break, not bytes. The first heading starts at
    // 10: 2 units for the first character, 7 for " scroll" and 1 for "\r\n", where the file's byte
    // offset is 13.
    const std::string small =
        "\xF0\x9F\x93\x9C scroll\r\n"  // outside the BMP: two UTF-16 units before the first heading
        "1.  Introduction\r\nSome text\r\n"
        "Title                                [Page 1]\r\n"
        "2.  Closing words                    [Page 2]\r\n"
        "2.1.  Detail\nend\n"
        "9.\n\nSpans three lines\n";  // "\s" takes line breaks: a heading over three lines
    // A real RFC, the small text in which marks overlap, and a text whose very first line is a
    // heading.
    const fs::path texts[] = {rfcFile("rfc791.txt"), writeText(folder / "rfc9999.txt", small),
                              writeText(folder / "rfc9998.txt", "1.  First line\nbody [Page 1]\n")};
    for (const fs::path& path : texts) {
      CRFCReaderDoc* doc = open(path);
      QVERIFY(doc != nullptr);
      QPlainTextEdit* edit = viewOf(doc)->textEdit();
      QTextDocument* text = edit->document();
      const QString fileText = QString::fromUtf8(rfctest::readFile(path));
      QString expectedText = fileText;
      expectedText.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
      QCOMPARE(text->toPlainText(), expectedText);
      QVERIFY(!text->isUndoAvailable());

      // The expected marks, one flag per document position, are built from the two indexes alone.
      // characterCount() also counts the last separator, so every position has its flag.
      std::vector<bool> bold(static_cast<std::size_t>(text->characterCount()), false);
      std::vector<bool> grey(bold.size(), false);
      for (const auto& [start, end] : doc->GetSections().ranges)
        std::fill(bold.begin() + start, bold.begin() + end, true);
      for (const auto& entry : doc->GetPages()) {
        const QTextBlock line = text->findBlock(entry.first);
        // length() includes the line's separator, so one is taken off: a line "end" has length 4
        // and flags 3 characters.
        std::fill(grey.begin() + line.position(), grey.begin() + line.position() + line.length() - 1, true);
      }
      // Each text must contain both kinds of mark, or the comparison below would prove nothing
      // about them.
      QVERIFY(std::count(bold.begin(), bold.end(), true) > 0);
      QVERIFY(std::count(grey.begin(), grey.end(), true) > 0);
      if (path == texts[1]) {
        QCOMPARE(doc->GetSections().ranges.size(), size_t{4});
        QCOMPARE(doc->GetPages().size(), size_t{2});
        // This word lies in heading 2 and on the line of page 2, so both flags must be set there.
        const int both = text->toPlainText().indexOf(QStringLiteral("Closing"));
        QVERIFY(bold[static_cast<std::size_t>(both)] && grey[static_cast<std::size_t>(both)]);
        QCOMPARE(text->findBlock(doc->GetSections().ranges.back().second).text(), QStringLiteral("Spans three lines"));
      }
      if (path == texts[2]) {
        // The first heading is the first line: nothing to scroll, the caret at the start.
        QCOMPARE(firstVisibleLine(doc), 0);
        QCOMPARE(edit->textCursor().position(), 0);
        QVERIFY(!edit->textCursor().hasSelection());
      }

      // The reference: the edit's own setPlainText, then each mark merged on its own.
      QPlainTextEdit reference;
      // Wrapping, undo and the default font are set as in the reader, so a difference found below
      // comes from the text or its marks.
      reference.setLineWrapMode(QPlainTextEdit::NoWrap);
      reference.document()->setUndoRedoEnabled(false);
      reference.document()->setDefaultFont(text->defaultFont());
      // Gets the text with its "\r\n" still in it. The edit turns each into one line break, and
      // the reader must arrive at the same blocks.
      reference.setPlainText(fileText);
      QTextCharFormat pageFormat;
      pageFormat.setForeground(QColor(192, 192, 192));
      pageFormat.setFontItalic(true);
      QTextCharFormat headingFormat;
      headingFormat.setFontWeight(QFont::Bold);
      // Formats are compared by the properties they hold, so one that says "not struck out"
      // differs from one that says nothing about it.
      headingFormat.setFontStrikeOut(false);
      // Merging changes only the properties that the format sets. The page and heading formats set
      // different ones, so a line that is both ends up bold, grey and italic.
      const auto merge = [&reference](int start, int end, const QTextCharFormat& format) {
        QTextCursor cursor(reference.document());
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(format);
      };
      for (const auto& entry : doc->GetPages()) {
        const QTextBlock line = reference.document()->findBlock(entry.first);
        merge(line.position(), line.position() + line.length() - 1, pageFormat);
      }
      for (const auto& [start, end] : doc->GetSections().ranges) merge(start, end, headingFormat);
      QCOMPARE(text->blockCount(), reference.document()->blockCount());
      QCOMPARE(text->isModified(), reference.document()->isModified());

      int checked = 0;
      // Walks both documents in step. The block counts were found equal above, so the second does
      // not run out before the first.
      for (QTextBlock block = text->begin(), other = reference.document()->begin(); block.isValid();
           block = block.next(), other = other.next()) {
        QCOMPARE(block.text(), other.text());
        QVERIFY2(block.blockFormat() == other.blockFormat(), qPrintable(block.text()));
        // The format of the line's separator. An empty line has no fragments, so the loop below
        // would not look at it.
        QVERIFY2(block.charFormat() == other.charFormat(), qPrintable(block.text()));
        // A fragment is a run of characters with one format, so the format is fetched once and
        // then checked at each position of the run.
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
          const QTextFragment fragment = it.fragment();
          const QTextCharFormat format = fragment.charFormat();
          QTextCursor inReference(reference.document());
          for (int at = fragment.position(); at < fragment.position() + fragment.length(); ++at, ++checked) {
            const auto i = static_cast<std::size_t>(at);
            QVERIFY2((format.fontWeight() == QFont::Bold) == bold[i], qPrintable(QString::number(at)));
            QVERIFY2(format.fontItalic() == grey[i], qPrintable(QString::number(at)));
            // Asks whether a colour is set at all: ordinary text must carry none, not even one
            // equal to the default.
            QVERIFY2(format.hasProperty(QTextFormat::ForegroundBrush) == grey[i], qPrintable(QString::number(at)));
            if (grey[i]) QCOMPARE(format.foreground().color(), QColor(192, 192, 192));
            QVERIFY(!format.fontStrikeOut());
            inReference.setPosition(at + 1);  // the format of the character before the cursor
            QVERIFY2(format == inReference.charFormat(), qPrintable(QString::number(at)));
          }
        }
      }
      // Shows that the fragments left out no character. For the third text, lines of 14, 13 and 0
      // characters give characterCount() 30 with 3 blocks, so 27 are checked.
      QCOMPARE(checked, text->characterCount() - text->blockCount());  // all but the line breaks
      closeAll();
    }

    // Without a mark the text stays unmodified, as the edit's own setPlainText leaves it.
    CRFCReaderDoc* plain = open(writeText(folder / "rfc9997.txt", "no heading\nno page\n"));
    QVERIFY(plain != nullptr);
    QVERIFY(!viewOf(plain)->textEdit()->document()->isModified());
  }

  void readerAndIndexesAgreeOnATextWithAByteOrderMark() {
    // The three bytes of the mark must take no position in the view or in the indexes, or the
    // ranges and the shown text would drift apart.
    const fs::path path = writeText(qvtest::freshFolder("reader-bom") / "rfc8187.txt",
                                    "\xEF\xBB\xBF"
                                    "1.  Introduction\r\nText\r\n2.  Notation\r\nfoot [Page 1]\r\n");
    CRFCReaderDoc* doc = open(path);
    QVERIFY(doc != nullptr);
    const QString shown = viewOf(doc)->textEdit()->toPlainText();
    // The first heading fills 0 to 15, with its break at 16. "Text" takes 17 to 20 and its break
    // 21, so the second heading starts at 22 and, being 12 long, ends before 34.
    const std::vector<std::pair<int, int>> expected = {{0, 16}, {22, 34}};
    QCOMPARE(doc->GetSections().ranges, expected);
    QCOMPARE(shown.mid(0, 16), QStringLiteral("1.  Introduction"));
    QCOMPARE(shown.mid(22, 12), QStringLiteral("2.  Notation"));
  }
};

int main(int argc, char** argv) {
  // Created before the test object and outliving it, because widgets need an application object.
  framework::Application app(argc, argv);
  RfcWidgetsTest test;
  // Returns the number of failed tests, so the process exits with 0 only if none failed.
  return QTest::qExec(&test, argc, argv);
}

#include "RfcWidgets_test.moc"
