/*
 * Ties an editing widget to a command target: each command id gets a handler that acts on the
 * widget and, except for Undo, Redo and Select All, an update handler that reads the widget's
 * state afresh for enabling or a check mark. The handlers hold a plain pointer to the widget,
 * which must therefore live as long as they can run; the key filter in turn holds a reference to
 * the target.
 */
#include "articles/editors/TextEditCommands.h"

#include "framework/CommandTarget.h"
#include "resources/ResourceIds.h"

#include <QKeyEvent>
#include <QTextEdit>

#include <utility>

namespace articles {
namespace {

using framework::CommandUpdate;

// Only the properties set in `format` change, so a selection keeps its other fonts, sizes and
// colours. Without a selection, it applies to text typed next.
void mergeFormat(QTextEdit& edit, const QTextCharFormat& format) { edit.mergeCurrentCharFormat(format); }

// Qt's horizontal mask includes AlignAbsolute, so that flag is taken off too: AlignRight |
// AlignAbsolute gives plain AlignRight, which can be compared with a command's own value.
Qt::Alignment horizontalAlignment(const QTextEdit& edit) {
  return edit.alignment() & Qt::AlignHorizontal_Mask & ~Qt::AlignAbsolute;
}

// The editing engine's own keys for bold, italic and underline, which the Format menu
// names (Ctrl+B, Ctrl+I, Ctrl+U): pressed in the editor, they run the view's command.
class FormatKeys : public QObject {
 public:
  FormatKeys(QTextEdit& edit, framework::CommandTarget& target) : QObject(&edit), m_target(target) {
    edit.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Control alone must be held: Ctrl+Shift+B goes on to the editor.
    if (key->modifiers() != Qt::ControlModifier) return false;
    const int command = key->key() == Qt::Key_B   ? res::ID_FORMAT_BOLD
                        : key->key() == Qt::Key_I ? res::ID_FORMAT_ITALIC
                        : key->key() == Qt::Key_U ? res::ID_FORMAT_UNDERLINE
                                                  : 0;
    // True ends the key press here; another key, or a command the target doesn't handle, gives
    // false and reaches the editor.
    return command != 0 && m_target.handleCommand(command);
  }

 private:
  framework::CommandTarget& m_target;
};

}  // namespace

void addTextEditCommands(framework::CommandTarget& target, QTextEdit& edit) {
  QTextEdit* e = &edit;
  target.onCommand(res::ID_EDIT_UNDO, [e] { e->undo(); });
  target.onCommand(res::ID_EDIT_REDO, [e] { e->redo(); });
  target.onCommand(res::ID_EDIT_CUT, [e] { e->cut(); });
  target.onCommand(res::ID_EDIT_COPY, [e] { e->copy(); });
  target.onCommand(res::ID_EDIT_PASTE, [e] { e->paste(); });
  target.onCommand(res::ID_EDIT_SELECT_ALL, [e] { e->selectAll(); });
  // Cut and Copy follow what copyAvailable reports: a selection exists.
  const auto selection = [e](CommandUpdate& u) { u.setEnabled(e->textCursor().hasSelection()); };
  target.onUpdate(res::ID_EDIT_CUT, selection);
  target.onUpdate(res::ID_EDIT_COPY, selection);
  target.onUpdate(res::ID_EDIT_PASTE, [e](CommandUpdate& u) { u.setEnabled(e->canPaste()); });
}

void addTextFormatCommands(framework::CommandTarget& target, QTextEdit& edit) {
  QTextEdit* e = &edit;
  new FormatKeys(edit, target);  // owned by the editor
  target.onCommand(res::ID_FORMAT_BOLD, [e] {
    QTextCharFormat format;
    // Uses the same limit as the check mark: Black (900) counts as bold and turns to Normal,
    // DemiBold (600) turns to Bold.
    format.setFontWeight(e->fontWeight() >= QFont::Bold ? QFont::Normal : QFont::Bold);
    mergeFormat(*e, format);
  });
  target.onCommand(res::ID_FORMAT_ITALIC, [e] {
    QTextCharFormat format;
    format.setFontItalic(!e->fontItalic());
    mergeFormat(*e, format);
  });
  target.onCommand(res::ID_FORMAT_UNDERLINE, [e] {
    QTextCharFormat format;
    format.setFontUnderline(!e->fontUnderline());
    mergeFormat(*e, format);
  });
  // Check marks only: these handlers never disable a command.
  target.onUpdate(res::ID_FORMAT_BOLD, [e](CommandUpdate& u) { u.setChecked(e->fontWeight() >= QFont::Bold); });
  target.onUpdate(res::ID_FORMAT_ITALIC, [e](CommandUpdate& u) { u.setChecked(e->fontItalic()); });
  target.onUpdate(res::ID_FORMAT_UNDERLINE, [e](CommandUpdate& u) { u.setChecked(e->fontUnderline()); });
  const std::pair<int, Qt::Alignment> alignments[] = {{res::ID_ALIGN_LEFT, Qt::AlignLeft},
                                                      {res::ID_ALIGN_CENTER, Qt::AlignHCenter},
                                                      {res::ID_ALIGN_RIGHT, Qt::AlignRight}};
  for (const auto& [commandId, alignment] : alignments) {
    // A lambda can't capture a structured binding before C++20, hence the copy.
    const Qt::Alignment align = alignment;
    target.onCommand(commandId, [e, align] { e->setAlignment(align | Qt::AlignAbsolute); });
    // Justified text matches none of the three, leaving all unchecked.
    target.onUpdate(commandId, [e, align](CommandUpdate& u) { u.setChecked(horizontalAlignment(*e) == align); });
  }
}

}  // namespace articles
