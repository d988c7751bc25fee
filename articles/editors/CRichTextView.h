#pragma once
// A rich-text editor view of the article workspace: text with fonts, bold, italic,
// underline, colours and alignments, loaded from and saved to RTF files. No window of the
// program creates one; an article's rich text is stored empty.

#include "framework/View.h"

#include <QColor>

#include <filesystem>
#include <functional>

class QTextEdit;

namespace articles {
class UrlHighlighter;
}

class CRichTextView : public framework::View {
  Q_OBJECT

 public:
  explicit CRichTextView(QWidget* parent = nullptr);

  // The colour dialog; tests replace it, since a modal dialog blocks. Invalid: cancelled.
  void SetColorDialog(std::function<QColor(QWidget* parent)> chooseColor);
  QTextEdit* Editor() const { return m_edit; }

  // No line wrapping, and a fixed-pitch default font.
  void onInitialUpdate() override;

  // True when the file was read and its RTF shown; false, with the text unchanged, when
  // it cannot be opened or read, or is not RTF.
  bool LoadRtf(const std::filesystem::path& path);
  // True when the whole RTF was written and the file closed without error.
  bool SaveRtf(const std::filesystem::path& path) const;

  void OnFormatColor();

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  QTextEdit* m_edit;
  articles::UrlHighlighter* m_links;
  std::function<QColor(QWidget* parent)> m_chooseColor;
};
