#pragma once
// Whether a window's texts can be read: every character each widget shows must have a glyph
// in that widget's font or in a fallback font the toolkit picks for it. A character without
// one is drawn as an empty box.

#include <QString>
#include <QStringList>

class QFont;
class QWidget;

namespace updatertest {

// The characters of `text` that neither `font` nor any fallback of it can draw.
QString charactersWithoutGlyph(const QString& text, const QFont& font);

// One line per text of `window` (its title, labels, buttons, list headers and actions) that
// holds such characters, naming the widget, the text and the characters.
QStringList textsWithoutGlyphs(const QWidget& window);

}  // namespace updatertest
