// The rollback dialog on a real backup database and real files, with scripted boxes.

#include "updater/widgets/CRollbackDlg.h"

#include "framework/MessageService.h"
#include "platform/AtomicFile.h"
#include "platform/FileDescriptor.h"
#include "platform/TemporaryFile.h"
#include "tests/support/TestEnvironment.h"
#include "tests/updater/widgets/UpdaterWidgetsTests.h"
#include "updater/CBackupDB.h"
#include "updater/ExitStatus.h"
#include "updater/UpdaterOwnFiles.h"

#include <QAction>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace fs = std::filesystem;

namespace updatertest {
namespace {

// Each case builds its history with backUpRun(), opens the dialog on m_module and compares the
// lists, the message boxes and the files on disk. The boxes are answered by a ScriptedMessages
// object, which has to exist before the rollback is asked for.
class RollbackDlgTest : public QObject {
  Q_OBJECT

  fs::path m_module, m_install;

  // One backup group of an update run: each file's old content saved, the new one in place.
  void backUpRun(const std::vector<std::pair<std::string, std::string>>& oldFiles, const std::string& newContent) {
    // Opened with true, the database starts a new group, so two calls give groups 1 and 2. The
    // reading cases pass false, which adds none.
    CBackupDB db(m_module, true);
    for (const auto& [path, content] : oldFiles) {
      // The old content goes into the backup folder and is recorded by file name alone. release()
      // gives up the temporary file, so that the copy is still there when a rollback needs it.
      platform::TemporaryFile copy(m_module / updater::kBackupFolderName, "bak", ".tmp");
      std::error_code ec;
      QVERIFY(platform::writeAllBytes(copy.descriptor(), content, ec));
      copy.close();
      db.AddBackupFile(path, "h", static_cast<std::int64_t>(content.size()), copy.release().filename().string(),
                       m_install);
      // For {"a.txt", "a1"} and "a2", the backup now holds a1 and the install folder a2. Paths
      // such as bin/b.so need their folder first.
      fs::create_directories((m_install / path).parent_path());
      QVERIFY(platform::writeFileAtomically(m_install / path, newContent, ec));
    }
  }

  // Leaves exactly one row selected, whatever was selected before. Rows count from 0 and groups
  // from 1, so row 1 is group 2 while nothing has been rolled back.
  static void select(CRollbackDlg& dialog, int row) {
    QTreeWidget* groups = dialog.GroupList();
    groups->setCurrentItem(groups->topLevelItem(row), 0,
                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }

  static QStringList column(QTreeWidget* list, int column) {
    QStringList texts;
    for (int row = 0; row < list->topLevelItemCount(); ++row) texts << list->topLevelItem(row)->text(column);
    return texts;
  }

 private slots:
  // Qt Test calls this before each case; the table-driven case below also calls it by hand. The
  // folder is named after the running test function.
  void init() {
    m_module = qvtest::freshFolder(QTest::currentTestFunction());
    m_install = m_module / "app";
    fs::create_directories(m_module / updater::kBackupFolderName);
    fs::create_directories(m_install);
  }

  void groupsAndTheirFilesAreListed() {
    backUpRun({{"a.txt", "a1"}}, "a2");
    backUpRun({{"a.txt", "a2"}, {"bin/b.so", std::string(5000, 'b')}}, "v3");
    CRollbackDlg dialog(m_module);
    QCOMPARE(column(dialog.GroupList(), 0), (QStringList{"1", "2"}));
    QCOMPARE(dialog.GroupList()->headerItem()->text(0), QString("Group"));
    QCOMPARE(dialog.FileList()->headerItem()->text(1), QString("File Size(Byte)"));
    QVERIFY(dialog.FileList()->headerItem()->textAlignment(1) & Qt::AlignRight);
    // The text of this column differs from run to run, so it is only checked for not being empty.
    QVERIFY(!column(dialog.GroupList(), 1).front().isEmpty());
    select(dialog, 1);
    QCOMPARE(column(dialog.FileList(), 0), (QStringList{"a.txt", "bin/b.so"}));
    // The sizes are those of the saved contents: 5000 for the old b.so, although the file now in
    // place holds the two bytes of "v3".
    QCOMPARE(column(dialog.FileList(), 1), (QStringList{"2", "5000"}));
    QVERIFY(dialog.FileList()->topLevelItem(1)->textAlignment(1) & Qt::AlignRight);
    select(dialog, 0);
    QCOMPARE(column(dialog.FileList(), 0), (QStringList{"a.txt"}));
  }

  void theFirstGroupIsSelectedAndListedOnOpeningAndAfterARollback() {
    backUpRun({{"a.txt", "a1"}}, "a2");
    backUpRun({{"a.txt", "a2"}, {"b.txt", "b2"}}, "v3");
    backUpRun({{"c.txt", "c3"}}, "c4");
    CRollbackDlg dialog(m_module);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    framework::ScriptedMessages boxes;
    // Answers are used in order: No for the first question, Yes for the second.
    boxes.answer(QMessageBox::No);
    boxes.answer(QMessageBox::Yes);
    // What is listed is what the button acts on.
    for (const QStringList& groups : {QStringList{"1", "2", "3"}, QStringList{"1"}}) {
      QCOMPARE(column(dialog.GroupList(), 0), groups);
      QCOMPARE(dialog.GroupList()->selectedItems().size(), 1);
      QCOMPARE(dialog.GroupList()->selectedItems().front(), dialog.GroupList()->topLevelItem(0));
      QCOMPARE(column(dialog.FileList(), 0), (QStringList{"a.txt"}));
      if (groups.size() == 1) break;
      QTest::mouseClick(dialog.RollbackButton(), Qt::LeftButton);  // refused
      QVERIFY(boxes.texts().back().startsWith("Are you sure to rollback to group 1 "));
      select(dialog, 1);
      QTest::mouseClick(dialog.RollbackButton(), Qt::LeftButton);
    }
    QCOMPARE(boxes.texts().back(), QString("Rollback completed."));
    // Group 2 had saved a.txt as a2 and group 3 had saved c.txt as c3, so both were undone. Group
    // 1 was not, or a.txt would hold a1.
    QCOMPARE(qvtest::readFile(m_install / "a.txt"), std::string("a2"));
    QCOMPARE(qvtest::readFile(m_install / "c.txt"), std::string("c3"));
  }

  void rollingBackToAGroupUndoesItAndEveryLaterRunNewestFirst() {
    backUpRun({{"a.txt", "a1"}}, "a2");
    backUpRun({{"a.txt", "a2"}}, "a3");
    // The groups have now saved a1, a2 and a3 in turn, and a.txt holds a4. Undoing group 3 writes
    // a3, then group 2 writes a2. In the opposite order the file would end as a3.
    backUpRun({{"a.txt", "a3"}, {"new/c.txt", "c0"}}, "a4");
    CRollbackDlg dialog(m_module);
    select(dialog, 1);
    framework::ScriptedMessages boxes;
    boxes.answer(QMessageBox::Yes);
    QTest::mouseClick(dialog.RollbackButton(), Qt::LeftButton);
    QCOMPARE(boxes.texts().size(), 2);
    QVERIFY(boxes.texts()[0].startsWith("Are you sure to rollback to group 2 which is backuped by "));
    QCOMPARE(boxes.shown()[0].icon, framework::MessageIcon::Question);
    QCOMPARE(boxes.texts()[1], QString("Rollback completed."));
    QCOMPARE(qvtest::readFile(m_install / "a.txt"), std::string("a2"));
    // This file is in group 3 only, so it shows that later groups are undone whole and not just
    // for the files they share with the chosen one.
    QCOMPARE(qvtest::readFile(m_install / "new" / "c.txt"), std::string("c0"));
    QCOMPARE(column(dialog.GroupList(), 0), (QStringList{"1"}));
    QCOMPARE(column(dialog.FileList(), 0), (QStringList{"a.txt"}));
    QVERIFY(dialog.isVisible() == false);  // never shown here, and not ended either
    QCOMPARE(dialog.result(), 0);
  }

  void aRefusalSeveralRowsOrNoneDoNothing() {
    backUpRun({{"a.txt", "a1"}}, "a2");
    backUpRun({{"a.txt", "a2"}}, "a3");
    CRollbackDlg dialog(m_module);
    framework::ScriptedMessages boxes;
    // Opening the dialog selects the first group, so the selection has to be cleared to test an
    // empty one.
    dialog.GroupList()->clearSelection();
    dialog.RollbackSelected();  // nothing selected
    dialog.GroupList()->selectAll();
    dialog.RollbackSelected();  // two selected
    // No answer is scripted up to here: neither selection may even ask the question.
    QCOMPARE(boxes.texts().size(), 0);
    select(dialog, 0);
    boxes.answer(QMessageBox::No);
    dialog.RollbackSelected();
    QCOMPARE(boxes.texts().size(), 1);
    QCOMPARE(qvtest::readFile(m_install / "a.txt"), std::string("a3"));
    QCOMPARE(column(dialog.GroupList(), 0), (QStringList{"1", "2"}));
  }

  void filesThatCannotBeRestoredAreNamedInsteadOfCompleted() {
    backUpRun({{"a.txt", "a1"}, {"b.txt", "b1"}}, "new");
    // The backup copy of b.txt is deleted meanwhile.
    CBackupDB db(m_module, false);
    std::vector<BackupFileRecord> files;
    db.GetBackupFiles(1, files);
    // Files come back in the order they were added, so index 1 is b.txt. Its record stays in the
    // database and only the copy is gone.
    fs::remove(m_module / updater::kBackupFolderName / files[1].name);
    CRollbackDlg dialog(m_module);
    select(dialog, 0);
    framework::ScriptedMessages boxes;
    boxes.answer(QMessageBox::Yes);
    dialog.RollbackSelected();
    QCOMPARE(boxes.texts().size(), 2);
    QVERIFY(boxes.texts()[1] != QString("Rollback completed."));
    QVERIFY2(boxes.texts()[1].contains("group 1: b.txt"), qPrintable(boxes.texts()[1]));
    QCOMPARE(boxes.shown()[1].icon, framework::MessageIcon::Warning);
    // One lost copy does not stop the others: a.txt is restored although the rollback as a whole
    // is reported as incomplete.
    QCOMPARE(qvtest::readFile(m_install / "a.txt"), std::string("a1"));
    // The group stays listed with the file that was not restored, to try again.
    QCOMPARE(column(dialog.GroupList(), 0), (QStringList{"1"}));
  }

  // However the window ends, the updater says what it did and its status tells the endings
  // apart: rolled back, not all restored, closed without a rollback, nothing to roll back.
  void theEndingSaysWhatWasRolledBackAndHasItsStatus() {
    // `said` is searched for as a part of the reason, so an entry may stop early: "group 1 (" ends
    // before text that this table does not fix.
    const struct {
      const char* name;
      bool backedUp;
      bool copyLost;
      bool rollBack;
      int status;
      std::string said;
    } cases[] = {
        {"nothing backed up", false, false, false, updater::kExitDone,
         "Updater: there is nothing to roll back; no update was backed up here.\n"},
        {"closed without a rollback", true, false, false, updater::kExitCancelled,
         "Updater: the rollback window was closed; nothing was rolled back.\n"},
        {"rolled back", true, false, true, updater::kExitDone, "Updater: rolled back to the state before group 1 ("},
        {"a copy lost", true, true, true, updater::kExitFailed,
         "Updater: the rollback is not complete; these files were not restored:\n  group 1: b.txt"},
    };
    for (const auto& c : cases) {
      // Qt Test ran init() once for the whole function; each row needs it again, or groups backed
      // up by earlier rows would be listed too.
      init();
      if (c.backedUp) backUpRun({{"a.txt", "a1"}, {"b.txt", "b1"}}, "new");
      if (c.copyLost) {
        std::vector<BackupFileRecord> files;
        // The database object is a temporary, gone at the end of this statement and so before the
        // dialog opens its own.
        CBackupDB(m_module, false).GetBackupFiles(1, files);
        fs::remove(m_module / updater::kBackupFolderName / files[1].name);
      }
      CRollbackDlg dialog(m_module);
      framework::ScriptedMessages boxes;
      boxes.answer(QMessageBox::Yes);
      if (c.rollBack) dialog.RollbackSelected();
      // Each row ends by the same reject(), so the status must come from what happened before it:
      // a finished rollback gives kExitDone and not kExitCancelled.
      dialog.reject();
      QVERIFY2(dialog.ExitStatus() == c.status, c.name);
      QVERIFY2(dialog.EndReason().find(c.said) != std::string::npos, dialog.EndReason().c_str());
    }
  }

  void anEmptyOrMissingDatabaseShowsEmptyListsAndAboutAnswersNotImplemented() {
    fs::remove_all(m_module / updater::kBackupDatabaseName);
    CRollbackDlg dialog(m_module);
    // Opening the dialog creates the missing database, so both lists are empty rather than
    // failing.
    QVERIFY(fs::exists(m_module / updater::kBackupDatabaseName));
    QCOMPARE(dialog.GroupList()->topLevelItemCount(), 0);
    QCOMPARE(dialog.FileList()->topLevelItemCount(), 0);
    framework::ScriptedMessages boxes;
    dialog.RollbackSelected();
    QCOMPARE(boxes.texts().size(), 0);
    // Under this policy Qt builds the right-click menu from the widget's own actions, so the
    // single action checked next is the whole menu.
    QCOMPARE(dialog.contextMenuPolicy(), Qt::ActionsContextMenu);
    QCOMPARE(dialog.actions().size(), 1);
    QCOMPARE(dialog.actions().front()->text(), QString("&About..."));
    dialog.actions().front()->trigger();
    QCOMPARE(boxes.texts(), QStringList{"Not implement yet!"});
  }
};

}  // namespace

std::unique_ptr<QObject> makeRollbackDlgTest() { return std::make_unique<RollbackDlgTest>(); }

}  // namespace updatertest

#include "CRollbackDlg_test.moc"
