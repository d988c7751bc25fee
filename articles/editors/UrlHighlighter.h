#pragma once
// Shows web and mail addresses in a text document as links (blue, underlined) while the
// text is edited, without changing the text or its stored formats.

#include <QSyntaxHighlighter>

namespace articles {

class UrlHighlighter : public QSyntaxHighlighter {
  Q_OBJECT

 public:
  explicit UrlHighlighter(QTextDocument* document);

 protected:
  void highlightBlock(const QString& text) override;
};

}  // namespace articles
