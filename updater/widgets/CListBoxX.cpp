/*
 * A list whose rows show an icon, a title and a greyer second line, all stored as item data under
 * separate roles. The delegate paints the rows from those roles and asks the list for row height
 * and icons, so both follow the list's current state. Callers find rows again through a number
 * attached to each item.
 */
#include "updater/widgets/CListBoxX.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

const QColor kSelectedFill(233, 240, 255);
const QColor kSecondLineText(144, 144, 144);
constexpr int kMargin = 3;
constexpr int kIconSize = 32;

class ListBoxXDelegate : public QStyledItemDelegate {
 public:
  explicit ListBoxXDelegate(CListBoxX* list) : QStyledItemDelegate(list), m_list(list) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return QSize(option.rect.width(), m_list->ItemHeight());
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // No base painting: it would draw the style's highlight and a focus frame.
    const QFontMetrics metrics(option.font);
    const int textHeight = metrics.height();
    const int h = 3 * textHeight;
    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    painter->fillRect(option.rect, selected ? kSelectedFill : option.palette.color(QPalette::Base));
    QRect text = option.rect.adjusted(h, 0, 0, 0).adjusted(kMargin, kMargin, -kMargin, -kMargin);
    painter->setFont(option.font);
    painter->setPen(option.palette.color(QPalette::Text));
    drawLine(painter, metrics, text, index.data(CListBoxX::kTitleRole).toString());
    text.setTop(text.top() + textHeight + kMargin);
    painter->setPen(kSecondLineText);
    drawLine(painter, metrics, text, index.data(CListBoxX::kSecondLineRole).toString());
    const QPixmap icon = m_list->IconFor(index.data(CListBoxX::kIconPathRole).toString());
    if (!icon.isNull()) painter->drawPixmap(option.rect.left() + kMargin, option.rect.top() + kMargin, icon);
    painter->restore();
  }

 private:
  static void drawLine(QPainter* painter, const QFontMetrics& metrics, const QRect& rect, const QString& text) {
    painter->drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                      metrics.elidedText(text, Qt::ElideRight, rect.width()));
  }

  CListBoxX* m_list;
};

}  // namespace

CListBoxX::CListBoxX(QWidget* parent) : QListWidget(parent) {
  setItemDelegate(new ListBoxXDelegate(this));
  setUniformItemSizes(false);
}

int CListBoxX::AddItem(const QString& iconPath, const QString& title, const QString& secondLine) {
  auto* item = new QListWidgetItem(this);
  item->setData(kIconPathRole, iconPath);
  item->setData(kTitleRole, title);
  item->setData(kSecondLineRole, secondLine);
  // Rows start with 0, so a search for 0 also finds rows whose number was not set.
  item->setData(kItemDataRole, qint64{0});
  return row(item);
}

void CListBoxX::ClearItems() { clear(); }

int CListBoxX::CalcItemHeight() const { return 3 * QFontMetrics(font()).height(); }

void CListBoxX::SetItemHeight(int height) {
  m_itemHeight = height;
  // Lays the rows out again, so that the delegate's size hint is asked for with the new height.
  doItemsLayout();
}

// A set height can only enlarge rows: below three text lines the calculated height wins, which
// keeps room for both lines.
int CListBoxX::ItemHeight() const { return std::max(m_itemHeight, CalcItemHeight()); }

qint64 CListBoxX::GetItemData(int row) const {
  const QListWidgetItem* found = item(row);
  // A row that does not exist also gives 0, so the result alone does not tell it from a row
  // holding 0.
  return found ? found->data(kItemDataRole).toLongLong() : 0;
}

bool CListBoxX::SetItemData(int row, qint64 data) {
  QListWidgetItem* found = item(row);
  if (!found) return false;
  found->setData(kItemDataRole, data);
  return true;
}

int CListBoxX::FindByData(int start, qint64 data) const {
  // A negative start searches from the top; one past the last row finds nothing.
  if (start < 0) start = 0;
  for (int row = start; row < count(); ++row)
    if (GetItemData(row) == data) return row;
  return -1;
}

int CListBoxX::SelectByData(int start, qint64 data) {
  const int found = FindByData(start, data);
  // When nothing matches, the current row and the selection stay as they were.
  if (found >= 0) setCurrentRow(found, QItemSelectionModel::ClearAndSelect);
  return found;
}

QPixmap CListBoxX::IconFor(const QString& path) const {
  if (path.isEmpty()) return {};
  auto cached = m_icons.constFind(path);
  if (cached != m_icons.constEnd()) return *cached;
  const QFileInfo info(path);
  QPixmap pixmap;
  if (info.exists()) pixmap = QFileIconProvider().icon(info).pixmap(kIconSize, kIconSize);
  // The empty pixmap of a missing file is cached too, so painting does not query the disk each
  // time; a file that appears later under that path keeps showing no icon while the entry stays.
  m_icons.insert(path, pixmap);
  return pixmap;
}
