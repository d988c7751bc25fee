/*
 * Finds the characters that would appear as empty boxes in a window. textsWithoutGlyphs() gathers
 * the texts of a window and its nested child widgets, each with the font it is drawn in, and
 * passes them to check(), which adds a line to the shared list on failure.
 * charactersWithoutGlyph() splits a text into characters, and hasGlyphs() lays each one out to see
 * what the toolkit would draw.
 */
#include "tests/updater/widgets/GlyphCoverage.h"

#include <QAbstractButton>
#include <QAction>
#include <QFont>
#include <QGlyphRun>
#include <QHeaderView>
#include <QLabel>
#include <QTextLayout>
#include <QTreeWidget>
#include <QWidget>

namespace updatertest {

namespace {

// Lays `text` out as a widget would, with the toolkit's font fallback; glyph 0 is the font's
// "missing" box.
bool hasGlyphs(const QString& text, const QFont& font) {
  QTextLayout layout(text, font);
  // glyphRuns() reports only text that has been placed in a line, so without this layout the list
  // would be empty and every text would pass.
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  for (const QGlyphRun& run : layout.glyphRuns()) {
    for (const quint32 glyph : run.glyphIndexes()) {
      if (glyph == 0) return false;
    }
  }
  return true;
}

void check(QStringList& failures, const QString& where, const QString& text, const QFont& font) {
  const QString missing = charactersWithoutGlyph(text, font);
  if (!missing.isEmpty())
    failures << QStringLiteral("%1 \"%2\" (%3): no glyph for \"%4\"").arg(where, text, font.family(), missing);
}

}  // namespace

QString charactersWithoutGlyph(const QString& text, const QFont& font) {
  QString missing;
  // Goes by code point, since a character above U+FFFF takes two QChars that mean nothing alone. A
  // missing character is listed as often as it occurs.
  for (const uint codePoint : text.toUcs4()) {
    const QString character = QString::fromUcs4(reinterpret_cast<const char32_t*>(&codePoint), 1);
    // Spaces and control characters draw nothing.
    const bool drawn = !QChar::isSpace(codePoint) && QChar::category(codePoint) != QChar::Other_Control;
    if (drawn && !hasGlyphs(character, font)) missing += character;
  }
  return missing;
}

QStringList textsWithoutGlyphs(const QWidget& window) {
  QStringList failures;
  check(failures, QStringLiteral("title"), window.windowTitle(), window.font());
  for (const QAction* action : window.actions())
    check(failures, QStringLiteral("action"), action->text(), window.font());
  for (const QLabel* label : window.findChildren<QLabel*>())
    check(failures, QStringLiteral("label"), label->text(), label->font());
  for (const QAbstractButton* button : window.findChildren<QAbstractButton*>())
    check(failures, QStringLiteral("button"), button->text(), button->font());
  // Only the column headings are checked here, not the rows.
  for (const QTreeWidget* list : window.findChildren<QTreeWidget*>()) {
    for (int column = 0; column < list->columnCount(); ++column)
      check(failures, QStringLiteral("column"), list->headerItem()->text(column), list->header()->font());
  }
  return failures;
}

}  // namespace updatertest
