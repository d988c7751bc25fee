/*
 * Shows and edits RTF in a QTextEdit. Loading goes from the file's bytes through readRtf to an
 * RtfDocument that fills the text document, and saving takes the opposite way through
 * toRtfDocument and writeRtf. The edit and format commands act on the same editor, with the colour
 * command handled here.
 */
#include "articles/editors/CRichTextView.h"

#include "articles/RtfReader.h"
#include "articles/RtfWriter.h"
#include "articles/editors/EditContextMenu.h"
#include "articles/editors/RichTextConversion.h"
#include "articles/editors/TextEditCommands.h"
#include "articles/editors/UrlHighlighter.h"
#include "database/ContentFiles.h"
#include "resources/ResourceIds.h"

#include <QColorDialog>
#include <QContextMenuEvent>
#include <QTextEdit>
#include <QVBoxLayout>

#include <fstream>

namespace {

// The default face is often missing on Linux: the style hint then picks a fixed-pitch one.
QFont defaultRichTextFont() {
  QFont font(QStringLiteral("Courier New"));
  font.setStyleHint(QFont::Monospace);
  font.setWeight(QFont::Weight(6));
  return font;
}

// The editor's own menu never shows: the view answers the context-menu event itself.
class RichTextEdit : public QTextEdit {
 public:
  using QTextEdit::QTextEdit;

 protected:
  // Ignoring the event passes it to the parent widget, the view, whose own handler shows the
  // shared Edit menu.
  void contextMenuEvent(QContextMenuEvent* event) override { event->ignore(); }
};

}  // namespace

// m_edit is declared before m_links and so is created first, which the highlighter needs to get
// its document.
CRichTextView::CRichTextView(QWidget* parent)
    : framework::View(parent),
      m_edit(new RichTextEdit(this)),
      m_links(new articles::UrlHighlighter(m_edit->document())),
      m_chooseColor([](QWidget* owner) { return QColorDialog::getColor(Qt::black, owner); }) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_edit);
  setFocusProxy(m_edit);
  articles::addTextEditCommands(*this, *m_edit);
  articles::addTextFormatCommands(*this, *m_edit);
  onCommand(res::ID_FORMAT_COLOR, [this] { OnFormatColor(); });
}

void CRichTextView::SetColorDialog(std::function<QColor(QWidget* parent)> chooseColor) {
  m_chooseColor = std::move(chooseColor);
}

void CRichTextView::onInitialUpdate() {
  m_edit->setLineWrapMode(QTextEdit::NoWrap);
  // Text whose format names a font keeps it; the default fills in for the rest.
  m_edit->document()->setDefaultFont(defaultRichTextFont());
  m_edit->moveCursor(QTextCursor::Start);
}

bool CRichTextView::LoadRtf(const std::filesystem::path& path) {
  std::string bytes;
  if (!database::readContentFile(path, bytes)) return false;
  const std::optional<articles::RtfDocument> rtf = articles::readRtf(bytes);
  // The document is filled only after both the read and the parse succeeded, so a failure in
  // either cannot leave half a text.
  if (!rtf) return false;
  articles::fillTextDocument(*m_edit->document(), *rtf);
  return true;
}

bool CRichTextView::SaveRtf(const std::filesystem::path& path) const {
  return database::writeContentFile(path, articles::writeRtf(articles::toRtfDocument(*m_edit->document())));
}

void CRichTextView::OnFormatColor() {
  const QColor chosen = m_chooseColor(this);
  if (!chosen.isValid()) return;
  QTextCharFormat format;
  // The format carries just the foreground, so merging keeps the font, size and weight of the
  // selected text.
  format.setForeground(chosen);
  m_edit->mergeCurrentCharFormat(format);
}

void CRichTextView::contextMenuEvent(QContextMenuEvent* event) {
  articles::showEditContextMenu(*this, event->globalPos());
}
