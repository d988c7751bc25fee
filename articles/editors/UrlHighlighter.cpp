/*
 * Searches each text block for addresses as the base class hands it over, and lays the link format
 * over every match.
 */
#include "articles/editors/UrlHighlighter.h"

#include <QRegularExpression>

namespace articles {

UrlHighlighter::UrlHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {}

void UrlHighlighter::highlightBlock(const QString& text) {
  // Static, so the pattern is built once, not per block. A match runs until whitespace, an angle
  // bracket or a double quote.
  static const QRegularExpression address(QStringLiteral(R"((?:https?://|ftp://|file://|mailto:|www\.)[^\s<>"]+)"),
                                          QRegularExpression::CaseInsensitiveOption);
  QTextCharFormat link;
  link.setForeground(QColor(Qt::blue));
  link.setFontUnderline(true);
  for (auto match = address.globalMatch(text); match.hasNext();) {
    const QRegularExpressionMatch found = match.next();
    setFormat(static_cast<int>(found.capturedStart()), static_cast<int>(found.capturedLength()), link);
  }
}

}  // namespace articles
