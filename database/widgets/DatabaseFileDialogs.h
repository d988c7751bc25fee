#pragma once
// The database file dialogs that the tree panes' New and Open Database commands and the
// database selection dialog's Browse button share. File filters come from the string table
// in the "text|pattern||" form.

#include <QString>

#include <optional>
#include <string>

class QWidget;

// "Articles Database(*.adb)|*.adb||" becomes "Articles Database(*.adb)"; a text without its
// pattern in parentheses gets " (pattern)" added. Several pairs are joined with ";;". A "*.*"
// pattern means every file, as in the table: "All files(*.*)|*.*||" becomes "All files(*)".

namespace database {
QString qtFileFilter(const QString& tableFilter);

// A save dialog that asks before overwriting and adds `defaultSuffix` to a name without one.
// The chosen path as UTF-8, nothing when cancelled. The dialog accepts a name in a folder
// that does not exist; such a name gets a message and answers nothing, since a database
// file can only be made in an existing folder.
std::optional<std::string> askDatabaseFileToCreate(QWidget* parent, int filterStringId, const QString& defaultSuffix);

// An open dialog for an existing file.
std::optional<std::string> askDatabaseFileToOpen(QWidget* parent, int filterStringId, const QString& defaultSuffix);

}  // namespace database
