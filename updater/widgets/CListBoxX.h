#pragma once
// A list whose rows are three text lines high and show a file's icon, a title and a grey
// second line, drawn by its own delegate. Rows hold no strings: each row has a record
// (icon path, title, second line) and an item datum that callers may set and search.
// GUI thread only.

#include <QHash>
#include <QListWidget>
#include <QPixmap>

class CListBoxX : public QListWidget {
  Q_OBJECT

 public:
  explicit CListBoxX(QWidget* parent = nullptr);

  // Appends a row; its index.
  int AddItem(const QString& iconPath, const QString& title, const QString& secondLine);
  void ClearItems();

  // Three lines of the current font (ascent + descent each).
  int CalcItemHeight() const;
  // Rows get at least CalcItemHeight; a larger height stays.
  void SetItemHeight(int height);
  int ItemHeight() const;

  // The row's item datum; 0 for a row without one or outside the list.
  qint64 GetItemData(int row) const;
  // False for a row outside the list.
  bool SetItemData(int row, qint64 data);
  // The first row from `start` itself (row 0 for -1) to the last whose datum equals
  // `data`; -1 when none. The search does not wrap around.
  int FindByData(int start, qint64 data) const;
  // FindByData, and the found row becomes the current, selected row.
  int SelectByData(int start, qint64 data);

  // The row's icon: the file's icon at 32 x 32, cached per path; null for a missing file.
  QPixmap IconFor(const QString& path) const;

  enum Role { kIconPathRole = Qt::UserRole + 1, kTitleRole, kSecondLineRole, kItemDataRole };

 private:
  int m_itemHeight = 0;
  mutable QHash<QString, QPixmap> m_icons;
};
