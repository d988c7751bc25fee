/*
 * Turns an editor document into RTF paragraphs and runs and back, one text block to one paragraph
 * and one fragment to one run. Reading goes through alignmentOf and runOf, writing through their
 * counterparts qtAlignment and formatOf, so a property added on one side needs the other. A font,
 * size or colour the text doesn't set stays unset in the run.
 */
#include "articles/editors/RichTextConversion.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace articles {
namespace {

RtfAlignment alignmentOf(Qt::Alignment alignment) {
  if (alignment & Qt::AlignHCenter) return RtfAlignment::Center;
  if (alignment & Qt::AlignRight) return RtfAlignment::Right;
  if (alignment & Qt::AlignJustify) return RtfAlignment::Justify;
  return RtfAlignment::Left;
}

// AlignAbsolute keeps left and right as stored in a right-to-left paragraph too, where Qt would
// otherwise mirror them.
Qt::Alignment qtAlignment(RtfAlignment alignment) {
  switch (alignment) {
    case RtfAlignment::Center:
      return Qt::AlignHCenter;
    case RtfAlignment::Right:
      return Qt::AlignRight | Qt::AlignAbsolute;
    case RtfAlignment::Justify:
      return Qt::AlignJustify;
    default:
      return Qt::AlignLeft | Qt::AlignAbsolute;
  }
}

// Line breaks inside a paragraph are U+2028 in the editor and '\n' in the model.
QString editorText(const std::string& text) {
  // insertText would start a new block at '\n', splitting one paragraph into two.
  return QString::fromStdString(text).replace(QLatin1Char('\n'), QChar::LineSeparator);
}

std::string modelText(const QString& text) {
  return QString(text).replace(QChar::LineSeparator, QLatin1Char('\n')).toStdString();
}

RtfRun runOf(const QTextFragment& fragment) {
  const QTextCharFormat format = fragment.charFormat();
  RtfRun run;
  run.text = modelText(fragment.text());
  const QStringList families = format.fontFamilies().toStringList();
  if (!families.isEmpty()) run.font = families.front().toStdString();
  if (format.hasProperty(QTextFormat::FontPointSize)) run.pointSize = static_cast<int>(format.fontPointSize());
  // The model knows only bold or not, so a heavier weight such as Black is written back as Bold.
  run.bold = format.fontWeight() >= QFont::Bold;
  run.italic = format.fontItalic();
  run.underline = format.fontUnderline();
  if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush) {
    // Drops the alpha byte: opaque red 0xFFFF0000 is stored as 0xFF0000, and QColor(QRgb) in
    // formatOf makes it opaque again.
    run.color = static_cast<std::uint32_t>(format.foreground().color().rgb() & 0xFFFFFF);
  }
  return run;
}

QTextCharFormat formatOf(const RtfRun& run) {
  QTextCharFormat format;
  if (!run.font.empty()) format.setFontFamilies({QString::fromStdString(run.font)});
  if (run.pointSize > 0) format.setFontPointSize(run.pointSize);
  // Unset properties leave the editor's default font as it is.
  if (run.bold) format.setFontWeight(QFont::Bold);
  if (run.italic) format.setFontItalic(true);
  if (run.underline) format.setFontUnderline(true);
  if (run.color) format.setForeground(QColor(QRgb(*run.color)));
  return format;
}

}  // namespace

RtfDocument toRtfDocument(const QTextDocument& document) {
  RtfDocument rtf;
  // An empty block still gives a paragraph, without runs, so blank lines survive.
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    RtfParagraph paragraph;
    paragraph.alignment = alignmentOf(block.blockFormat().alignment());
    for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
      if (fragment.fragment().isValid()) paragraph.runs.push_back(runOf(fragment.fragment()));
    }
    rtf.paragraphs.push_back(std::move(paragraph));
  }
  return rtf;
}

void fillTextDocument(QTextDocument& document, const RtfDocument& rtf) {
  document.clear();
  QTextCursor cursor(&document);
  bool first = true;
  for (const RtfParagraph& paragraph : rtf.paragraphs) {
    QTextBlockFormat blockFormat;
    blockFormat.setAlignment(qtAlignment(paragraph.alignment));
    if (first) {
      // A cleared document still holds one empty block; the first paragraph takes it over, since
      // insertBlock here would leave a blank line at the top.
      cursor.setBlockFormat(blockFormat);
      first = false;
    } else {
      cursor.insertBlock(blockFormat);
    }
    for (const RtfRun& run : paragraph.runs) cursor.insertText(editorText(run.text), formatOf(run));
  }
}

}  // namespace articles
