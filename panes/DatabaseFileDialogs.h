#pragma once
// The file dialogs of the tree panes' New and Open Database commands. File filters come from
// the string table in the "text|pattern||" form.

#include <QString>

#include <optional>
#include <string>

class QWidget;

// "Articles Database(*.adb)|*.adb||" becomes "Articles Database(*.adb)"; a text without its
// pattern in parentheses gets " (pattern)" added. Several pairs are joined with ";;". A "*.*"
// pattern means every file, as in the table: "All files(*.*)|*.*||" becomes "All files(*)".

namespace panes {
QString qtFileFilter(const QString& tableFilter);

// A save dialog that asks before overwriting and adds `defaultSuffix` to a name without one.
// The chosen path as UTF-8, nothing when cancelled.
std::optional<std::string> askDatabaseFileToCreate(QWidget* parent, int filterStringId, const QString& defaultSuffix);

// An open dialog for an existing file.
std::optional<std::string> askDatabaseFileToOpen(QWidget* parent, int filterStringId, const QString& defaultSuffix);

}  // namespace panes
