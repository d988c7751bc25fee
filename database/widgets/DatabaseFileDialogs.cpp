/*
 * Runs the open and save dialogs for database files and turns string table filters into the form
 * Qt expects. Both public questions go through one helper, which loads the filter, converts it,
 * shows the modal dialog and returns the first selected path or nothing. The save question adds a
 * check of the folder afterwards.
 */
#include "database/widgets/DatabaseFileDialogs.h"

#include "framework/MessageService.h"
#include "framework/Strings.h"

#include <QFileDialog>
#include <QStringList>

#include <filesystem>

namespace database {

namespace {

// "*.*" means every file in a table filter; to Qt it means names with a dot, which would hide
// "README". Each "*.*" pattern inside the parentheses becomes "*".
QString everyFileForStarDotStar(const QString& filter) {
  // The last pair of parentheses holds the patterns, so earlier ones in the text stay untouched.
  // In "All files(*.*)" they stand at 9 and 13; the part between becomes "*" and the result is
  // "All files(*)".
  const int open = filter.lastIndexOf(QLatin1Char('('));
  const int close = filter.lastIndexOf(QLatin1Char(')'));
  // A text without a proper pair is returned unchanged.
  if (open < 0 || close < open) return filter;
  QStringList patterns = filter.mid(open + 1, close - open - 1).split(QLatin1Char(';'));
  for (QString& pattern : patterns)
    if (pattern.trimmed() == QLatin1String("*.*")) pattern = QStringLiteral("*");
  return filter.left(open + 1) + patterns.join(QLatin1Char(';')) + filter.mid(close);
}

}  // namespace

QString qtFileFilter(const QString& tableFilter) {
  const QStringList parts = tableFilter.split(QLatin1Char('|'));
  QStringList filters;
  // Parts are taken in twos, text then pattern. "Articles Database(*.adb)|*.adb||" splits into
  // four parts, the last two empty: the first pair is added and the empty text of the second ends
  // the loop.
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    const QString& text = parts[i];
    const QString& pattern = parts[i + 1];
    if (text.isEmpty()) break;
    // A text that already has a parenthesis is used as it is, and its separate pattern is ignored.
    filters << everyFileForStarDotStar(
        text.contains(QLatin1Char('(')) ? text : text + QStringLiteral(" (") + pattern + QLatin1Char(')'));
  }
  return filters.join(QStringLiteral(";;"));
}

namespace {

// QFileDialog as an object: the static functions cannot set a default suffix.
std::optional<std::string> runFileDialog(QWidget* parent, int filterStringId, const QString& defaultSuffix,
                                         QFileDialog::AcceptMode mode) {
  QFileDialog dialog(parent);
  dialog.setAcceptMode(mode);
  // Saving must accept a name that does not exist yet; opening must not.
  dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setDefaultSuffix(defaultSuffix);
  dialog.setNameFilter(qtFileFilter(framework::loadString(filterStringId)));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front().toStdString();
}

}  // namespace

std::optional<std::string> askDatabaseFileToCreate(QWidget* parent, int filterStringId, const QString& defaultSuffix) {
  std::optional<std::string> chosen = runFileDialog(parent, filterStringId, defaultSuffix, QFileDialog::AcceptSave);
  // A parent that exists but is a plain file is refused too.
  if (chosen && !std::filesystem::is_directory(std::filesystem::path(*chosen).parent_path())) {
    framework::MessageService::show(
        QStringLiteral("The folder of \"%1\" does not exist.").arg(QString::fromStdString(*chosen)), QMessageBox::Ok,
        framework::MessageIcon::Warning);
    return std::nullopt;
  }
  return chosen;
}

// Needs no folder check, since the dialog accepts existing files alone.
std::optional<std::string> askDatabaseFileToOpen(QWidget* parent, int filterStringId, const QString& defaultSuffix) {
  return runFileDialog(parent, filterStringId, defaultSuffix, QFileDialog::AcceptOpen);
}

}  // namespace database
