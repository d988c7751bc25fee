// What the book pane shows about files: the New Book dialog's filter takes every file
// (README included), and the file menu's properties.
#include "database/widgets/DatabaseFileDialogs.h"
#include "framework/Strings.h"
#include "panes/FileContextMenu.h"
#include "resources/ResourceIds.h"
#include "tests/books/widgets/BookPaneRig.h"
#include "tests/books/widgets/BookTests.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QTest>

#include <filesystem>

namespace fs = std::filesystem;

// Checks two text-producing functions of the book pane, qtFileFilter and filePropertiesText,
// against literal expected strings, using small files made in a fresh folder. The first test also
// asks QDir itself what a bare star matches, so the converted filter rests on Qt's real matching.
class BookFilesTest : public QObject {
  Q_OBJECT
 private slots:
  void everyFileFilterMatchesNamesWithoutADot() {
    // Qt takes the dot in "*.*" literally, so a name like README would be hidden; the conversion
    // has to give "*".
    QCOMPARE(database::qtFileFilter(framework::loadString(res::IDS_ALL_FILES_FILTER)), QStringLiteral("All files(*)"));
    QCOMPARE(database::qtFileFilter(QStringLiteral("Books Database(*.bdb)|*.bdb||")),
             QStringLiteral("Books Database(*.bdb)"));
    // A label without a pattern gets the converted one in brackets, while the label above already
    // shows its pattern and gains no second one.
    QCOMPARE(database::qtFileFilter(QStringLiteral("Mixed|*.txt;*.*||")), QStringLiteral("Mixed (*.txt;*)"));
    const fs::path folder = qvtest::freshFolder();
    booktest::touch(folder / "README");
    booktest::touch(folder / "a.pdf");
    QDir dir(QString::fromStdString(folder.string()));
    dir.setNameFilters(QStringList{QStringLiteral("*")});
    QStringList found = dir.entryList(QDir::Files);
    // Sorting by character code puts "README" before "a.pdf", whatever order the directory listing
    // had.
    found.sort();
    QCOMPARE(found, (QStringList{"README", "a.pdf"}));
  }

  void propertiesTellNameFolderTypeAndSizeOrThatTheFileIsGone() {
    const fs::path folder = qvtest::freshFolder();
    // The five characters written here are the 5 bytes expected below.
    booktest::touch(folder / "notes.txt", "12345");
    const QString text = panes::filePropertiesText(QString::fromStdString((folder / "notes.txt").string()));
    QVERIFY(text.contains(QStringLiteral("Name: notes.txt")));
    QVERIFY(text.contains(QStringLiteral("Folder: ") + QString::fromStdString(folder.string())));
    QVERIFY(text.contains(QStringLiteral("text/plain")));
    QVERIFY(text.contains(QStringLiteral("Size: 5 bytes")));
    QVERIFY(panes::filePropertiesText(QStringLiteral("/no/such/file")).contains(QStringLiteral("does not exist")));
  }
};

std::unique_ptr<QObject> booktest::makeBookFilesTest() { return std::make_unique<BookFilesTest>(); }

#include "BookFiles_test.moc"
