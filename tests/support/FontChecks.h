#pragma once
// Whether a font really draws every character at one width. QFontInfo::fixedPitch()
// reads a flag some monospaced fonts do not set (Noto Sans Mono among them), so the
// widths are measured instead.

#include <QFont>
#include <QFontMetricsF>
#include <QString>

namespace qvtest {

inline bool drawsMonospaced(const QFont& font) {
  const QFontMetricsF metrics(font);
  const qreal narrow = metrics.horizontalAdvance(QStringLiteral("iiiiiiii"));
  const qreal wide = metrics.horizontalAdvance(QStringLiteral("WWWWWWWW"));
  return narrow > 0 && qAbs(narrow - wide) < 0.5;
}

}  // namespace qvtest
