#pragma once
// The Edit and Format commands a rich-text editing widget answers, registered on the view
// that holds it: Undo, Redo, Cut, Copy, Paste and Select All; Bold, Italic and Underline,
// and the three alignments, with their check marks from the format at the caret. Ctrl+B,
// Ctrl+I and Ctrl+U pressed in the editing widget run Bold, Italic and Underline.

class QTextEdit;

namespace framework {
class CommandTarget;
}

namespace articles {

void addTextEditCommands(framework::CommandTarget& target, QTextEdit& edit);
void addTextFormatCommands(framework::CommandTarget& target, QTextEdit& edit);

}  // namespace articles
