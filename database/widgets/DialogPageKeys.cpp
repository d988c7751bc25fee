/*
 * Marks Return, Enter and Escape as accepted, which stops Qt from passing them to the parent
 * widget.
 */
#include "database/widgets/DialogPageKeys.h"

#include <QKeyEvent>

namespace database {

bool swallowDialogKeys(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
      event->accept();
      return true;
    default:
      return false;
  }
}

}  // namespace database
