#pragma once
// A report list whose columns of type kProgressColumn show each row's progress as a bar
// at most 100 pixels wide at the cell's left. A row has one position (0 to 100), kept with
// the row whether or not it is on screen. GUI thread only.

#include <QTreeWidget>

#include <map>

class CListCtrlX : public QTreeWidget {
  Q_OBJECT

 public:
  static constexpr int kProgressColumn = 2;
  static constexpr int kProgressRole = Qt::UserRole + 10;

  explicit CListCtrlX(QWidget* parent = nullptr);

  // Sets (or overwrites) a column's type; kProgressColumn draws the row's bar there.
  void SetColumnType(int column, int type);
  int GetColumnType(int column) const;
  // Sets the row's position, clamped to 0..100; the column is not used (one bar per row).
  // Always true; a row that does not exist is left alone.
  bool SetItemProgress(int row, int column, int position);
  int GetItemProgress(int row) const;
  void DeleteAllRows() { clear(); }

 private:
  std::map<int, int> m_columnTypes;
};
