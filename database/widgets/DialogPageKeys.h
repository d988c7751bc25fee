#pragma once
// A page inside a dialog keeps Enter and Esc to itself, so that neither accepts nor cancels
// the dialog around it.

class QKeyEvent;

namespace database {

// Accepts Enter, Return and Esc and answers true; any other key answers false.
bool swallowDialogKeys(QKeyEvent* event);

}  // namespace database
