#include "rfc/widgets/CRFCReaderView.h"

#include "framework/MdiFrame.h"
#include "resources/ResourceIds.h"
#include "rfc/SectionOutline.h"
#include "rfc/widgets/CRFCReaderDoc.h"
#include "rfc/widgets/CRFCReaderFrame.h"
#include "rfc/widgets/RfcTreeImages.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <iterator>

namespace {

QFont readerFont() {
  QFont font(QStringLiteral("Courier New"));
  font.setStyleHint(QFont::TypeWriter);
  return font;
}

QTreeWidgetItem* newIndexItem(const std::string& text, int data, int image) {
  auto* item = new QTreeWidgetItem(QStringList(QString::fromStdString(text)));
  item->setData(0, Qt::UserRole, data);
  item->setIcon(0, rfc::readerTreeIcons().at(image));
  return item;
}

void mergeFormat(QTextCursor& cursor, int start, int end, const QTextCharFormat& format) {
  cursor.setPosition(start);
  cursor.setPosition(end, QTextCursor::KeepAnchor);
  cursor.mergeCharFormat(format);
}

}  // namespace

CRFCReaderView::CRFCReaderView(QWidget* parent) : framework::View(parent), m_edit(new QPlainTextEdit(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_edit);
  setFocusProxy(m_edit);
  RegisterEditCommands();
}

// The text is read-only: Copy and Select All answer from the menu and tool bar as their
// keys do; Cut, Paste and Undo have no handler here and stay disabled.
void CRFCReaderView::RegisterEditCommands() {
  onCommand(res::ID_EDIT_COPY, [this] { m_edit->copy(); });
  onCommand(res::ID_EDIT_SELECT_ALL, [this] { m_edit->selectAll(); });
  onUpdate(res::ID_EDIT_COPY,
           [this](framework::CommandUpdate& u) { u.setEnabled(m_edit->textCursor().hasSelection()); });
  // The Copy button follows the selection.
  connect(m_edit, &QPlainTextEdit::selectionChanged, this, [] {
    if (framework::MdiFrame* mainFrame = framework::MdiFrame::mainFrame()) mainFrame->updateCommandStates();
  });
}

CRFCReaderDoc* CRFCReaderView::readerDocument() const { return qobject_cast<CRFCReaderDoc*>(document()); }

void CRFCReaderView::onInitialUpdate() {
  CRFCReaderDoc* doc = readerDocument();
  if (doc == nullptr) return;
  m_edit->setLineWrapMode(QPlainTextEdit::NoWrap);
  m_edit->document()->setUndoRedoEnabled(false);  // no Edit command may strip the marking
  m_edit->document()->setDefaultFont(readerFont());
  ShowMarkedText(doc->TakeText());
  m_edit->setReadOnly(true);
  m_edit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

  if (auto* frame = qobject_cast<CRFCReaderFrame*>(this->frame())) {
    FillSectionTree(*frame->sectionTree());
    FillPageTree(*frame->pageTree());
  }
  if (!doc->GetSections().ranges.empty())
    GoToSection(0);
  else if (doc->GetPages().empty())
    m_edit->setTextCursor(QTextCursor(m_edit->document()));
  else
    GoToPage(0);
}

// Both trees are built apart and handed over in one call: the tree's model then takes
// them at once instead of announcing a row for each of a thousand items.
void CRFCReaderView::FillSectionTree(QTreeWidget& tree) {
  const auto& headings = readerDocument()->GetSections().headings;
  std::vector<int> levels;
  for (const auto& entry : headings) levels.push_back(rfc::sectionLevel(entry.second));
  const std::vector<int> parents = rfc::sectionParents(levels);
  std::vector<QTreeWidgetItem*> items;
  QList<QTreeWidgetItem*> topLevel;
  for (const auto& [key, heading] : headings) {
    QTreeWidgetItem* item = newIndexItem(heading, key, rfc::kSectionItemImage);
    const int parent = parents[items.size()];
    if (parent < 0)
      topLevel.append(item);
    else
      items[static_cast<std::size_t>(parent)]->addChild(item);
    items.push_back(item);
  }
  tree.addTopLevelItems(topLevel);
}

void CRFCReaderView::FillPageTree(QTreeWidget& tree) {
  QList<QTreeWidgetItem*> items;
  int ordinal = 0;
  for (const auto& entry : readerDocument()->GetPages())
    items.append(newIndexItem(entry.second, ordinal++, rfc::kPageItemImage));
  tree.addTopLevelItems(items);
}

// The text goes into the document directly, not through the edit's setPlainText, which
// afterwards gives the whole text once more the format it already has (a large share of
// opening a long RFC); what the edit does besides is done here: the text counts as
// unmodified until it is marked, and the caret stands at the start. The marking is one
// edit block: a cursor moved inside one lays out no line to find its horizontal place,
// and the document tells its layout of the change once, not each marked line as it
// changes.
void CRFCReaderView::ShowMarkedText(const QString& text) {
  QTextDocument* document = m_edit->document();
  document->setPlainText(text);
  document->setModified(false);
  CRFCReaderDoc* doc = readerDocument();
  if (!doc->GetPages().empty() || !doc->GetSections().ranges.empty()) {  // even an empty edit block modifies
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    MarkPageLines(cursor);
    MarkHeadings(cursor);
    cursor.endEditBlock();
  }
  m_edit->setTextCursor(QTextCursor(document));
}

void CRFCReaderView::MarkPageLines(QTextCursor& cursor) {
  QTextCharFormat format;
  format.setForeground(QColor(192, 192, 192));
  format.setFontItalic(true);
  QTextDocument* text = m_edit->document();
  for (const auto& entry : readerDocument()->GetPages()) {
    const QTextBlock line = text->findBlock(entry.first);
    mergeFormat(cursor, line.position(), line.position() + line.length() - 1, format);
  }
}

void CRFCReaderView::MarkHeadings(QTextCursor& cursor) {
  QTextCharFormat format;
  format.setFontWeight(QFont::Bold);
  format.setFontStrikeOut(false);
  for (const auto& [start, end] : readerDocument()->GetSections().ranges) mergeFormat(cursor, start, end, format);
}

void CRFCReaderView::GoToSection(int index) {
  const auto& ranges = readerDocument()->GetSections().ranges;
  if (index < 0 || index >= static_cast<int>(ranges.size())) return;
  GoToPosition(ranges[static_cast<std::size_t>(index)].first);
}

void CRFCReaderView::GoToPage(int index) {
  const auto& pages = readerDocument()->GetPages();
  if (index < 0 || index >= static_cast<int>(pages.size())) return;
  GoToPosition(std::next(pages.begin(), index)->first);
}

void CRFCReaderView::GoToPosition(int position) {
  const QTextBlock line = m_edit->document()->findBlock(position);
  QScrollBar* scroll = m_edit->verticalScrollBar();
  if (line.blockNumber() == scroll->value()) return;  // already the first visible line
  QTextCursor caret(m_edit->document());
  caret.setPosition(line.position());
  m_edit->setTextCursor(caret);
  scroll->setValue(line.blockNumber());
}
