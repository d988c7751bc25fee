#pragma once
// One import of a folder tree into the book database: the walk inside one transaction, with
// a progress dialog that can cancel it, and the one message that tells what went wrong.
// Runs on the GUI thread; the dialog is application-modal, so nothing else changes the
// database while the transaction is open.

#include "books/FolderImport.h"

#include <QString>

#include <functional>
#include <string>

class CDatabaseLayer;
class QWidget;

namespace books {

struct ImportOutcome {
  ImportReport report;
  bool cancelled = false;       // the user pressed Cancel
  bool databaseGaveUp = false;  // an add was refused, or the back end dropped the transaction
  bool stored = true;           // false: the commit was refused and the batch rolled back
};

// Adds one stage or book (the pane's records follow); 0 when not added.
using NodeAdder = std::function<int(int parentId, const std::string& text)>;

ImportOutcome runImport(CDatabaseLayer& database, const std::string& folder, bool recursive, int parentId,
                        const ExtensionList& extensions, const NodeAdder& addStage, const NodeAdder& addBook,
                        QWidget* dialogParent);

// The message after an import; empty when there is nothing to tell (a clean run).
QString importMessage(const ImportOutcome& outcome);

}  // namespace books
