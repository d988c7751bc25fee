#include "books/widgets/BookImport.h"

#include "books/widgets/ImportProgress.h"
#include "database/BatchTransaction.h"
#include "database/CDatabaseLayer.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace books {

namespace {

// How often the progress window is brought up to date and Cancel can be pressed.
constexpr qint64 kProgressIntervalMs = 100;

// Stores what the walk finds, and stops it on Cancel or when the database gives up: an add
// refused once is refused again (a lock held elsewhere, a full disk), and each refusal may
// first wait for the lock.
class DatabaseImportTarget : public ImportTarget {
 public:
  DatabaseImportTarget(database::BatchTransaction& transaction, const NodeAdder& addStage, const NodeAdder& addBook,
                       ImportProgress& progress, ImportOutcome& outcome)
      : m_transaction(transaction), m_addStage(addStage), m_addBook(addBook), m_progress(progress), m_outcome(outcome) {
    m_sinceUpdate.start();
  }

  int AddStage(int parentId, const std::string& name) override { return checked(m_addStage(parentId, name)); }
  int AddBook(int parentId, const std::string& filePath) override { return checked(m_addBook(parentId, filePath)); }

  bool KeepGoing(const std::string& folder, std::size_t entriesSeen) override {
    if (entriesSeen == 0 || m_sinceUpdate.elapsed() >= kProgressIntervalMs) {
      m_progress.update(entriesSeen, folder);
      m_sinceUpdate.restart();
    }
    if (m_progress.cancelled()) m_outcome.cancelled = true;
    if (!m_transaction.isOpen()) m_outcome.databaseGaveUp = true;
    return !m_outcome.cancelled && !m_outcome.databaseGaveUp;
  }

 private:
  int checked(int id) {
    if (id == 0) m_outcome.databaseGaveUp = true;
    return id;
  }

  database::BatchTransaction& m_transaction;
  const NodeAdder& m_addStage;
  const NodeAdder& m_addBook;
  ImportProgress& m_progress;
  ImportOutcome& m_outcome;
  QElapsedTimer m_sinceUpdate;
};

// A path as one line of the end message: a very long one keeps its start and its end, so
// that the box, and its OK button, stay on the screen.
QString shortenedPath(const std::string& path) {
  constexpr qsizetype kMostCharacters = 160;
  const QString whole = QString::fromStdString(path);
  if (whole.size() <= kMostCharacters) return whole;
  const qsizetype kept = (kMostCharacters - 1) / 2;
  return whole.left(kept) + QChar(0x2026) + whole.right(kept);
}

QString pathLines(const char* title, const PathList& paths) {
  if (paths.count == 0) return {};
  QString text = QCoreApplication::translate("BookImport", title).arg(paths.count);
  for (const std::string& path : paths.first) text += QStringLiteral("\n    ") + shortenedPath(path);
  if (paths.count > paths.first.size()) text += QStringLiteral("\n    ...");
  return text + QLatin1Char('\n');
}

}  // namespace

ImportOutcome runImport(CDatabaseLayer& database, const std::string& folder, bool recursive, int parentId,
                        const ExtensionList& extensions, const NodeAdder& addStage, const NodeAdder& addBook,
                        QWidget* dialogParent) {
  ImportOutcome outcome;
  ImportProgress progress(dialogParent);
  {
    database::BatchTransaction transaction(database);
    DatabaseImportTarget target(transaction, addStage, addBook, progress, outcome);
    outcome.report = importFolder(folder, recursive, parentId, extensions, target);
    // A transaction the back end gave up on (or never began) took the additions with it.
    const bool held = transaction.isOpen();
    outcome.stored = transaction.end() && held;
  }
  return outcome;
}

QString importMessage(const ImportOutcome& outcome) {
  const ImportReport& report = outcome.report;
  QString text;
  if (!report.folderError.empty())
    text += QCoreApplication::translate("BookImport", "The folder cannot be imported: %1\n")
                .arg(QString::fromStdString(report.folderError));
  if (!outcome.stored)
    text +=
        QCoreApplication::translate("BookImport", "The database did not store the import; nothing of it was kept.\n");
  else if (outcome.databaseGaveUp)
    text += QCoreApplication::translate("BookImport",
                                        "The database refused an addition, so the import stopped; "
                                        "what was added before it was kept.\n");
  text += pathLines("%1 entries could not be read:", report.unreadable);
  text += pathLines("%1 stages or books could not be added:", report.notAdded);
  text += pathLines("%1 names are not valid UTF-8 and were skipped:", report.badNames);
  text += pathLines(
      "%1 entries are second names (links, mounts or hard links) of a folder or book imported "
      "already, or of a folder that holds the imported tree, and were skipped:",
      report.reachedAgain);
  const bool cancelled = outcome.cancelled && outcome.stored;
  if (text.isEmpty() && !cancelled) return {};
  const std::size_t stages = outcome.stored ? report.stages : 0;
  const std::size_t books = outcome.stored ? report.books : 0;
  // A cancelled import keeps what it added so far, the folder it was in half done: the user
  // must learn that something was kept, and how much.
  if (cancelled)
    return QCoreApplication::translate("BookImport", "The import was cancelled; %1 stages and %2 books were kept.\n")
               .arg(stages)
               .arg(books) +
           (text.isEmpty() ? QString() : QStringLiteral("\n") + text);
  return text +
         QCoreApplication::translate("BookImport", "\n%1 stages and %2 books were imported.").arg(stages).arg(books);
}

}  // namespace books
