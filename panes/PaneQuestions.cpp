/*
 * Thin wrappers over the message service and the string table that hold no state.
 */
#include "panes/PaneQuestions.h"

#include "framework/MessageService.h"
#include "framework/Strings.h"

namespace panes {

bool confirmDeletion(const QString& text) {
  return framework::MessageService::show(text, QMessageBox::Yes | QMessageBox::No, framework::MessageIcon::Question,
                                         QMessageBox::No) == QMessageBox::Yes;
}

QString withTitle(int stringId, const QString& title) {
  // Every "%s" in the loaded text is replaced, while one inside the title stays as it is.
  return framework::loadString(stringId).replace(QStringLiteral("%s"), title);
}

}  // namespace panes
