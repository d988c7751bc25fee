#pragma once
// The question after a check found new versions: the products with updates (icon, name,
// change log), a balloon with a product's details over its row, and three answers: view
// all (kViewAll), do not prompt (kDontPrompt: also Escape and the close box; the updater
// then ends) and a double click on a row (kOneProduct: the controller keeps only that
// product). GUI thread only; run with exec().

#include <QDialog>

#include <filesystem>

class CDoUpdate;
class CListBoxX;
class QLabel;
class QPushButton;

class CPromptDialog : public QDialog {
  Q_OBJECT

 public:
  enum Result { kViewAll = 1010, kDontPrompt = 1011, kOneProduct = 1012 };

  // `aboutFolder`: where libabout.so is looked for (the updater's folder).
  CPromptDialog(CDoUpdate& controller, std::filesystem::path aboutFolder, QWidget* parent = nullptr);

  void reject() override;

  CListBoxX* ProductList() const { return m_productList; }
  QLabel* CountLabel() const { return m_countLabel; }
  QPushButton* ViewAllButton() const { return m_viewAll; }
  QPushButton* DontPromptButton() const { return m_dontPrompt; }

  // The balloon's rich text for the product at `row` (the last row for one below the list).
  QString BalloonText(int row) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Opens centred over the parent, or on the screen while the parent is hidden.
  void showEvent(QShowEvent* event) override;

 private:
  void OnListDoubleClicked(const QModelIndex& index);

  CDoUpdate& m_controller;
  std::filesystem::path m_aboutFolder;
  CListBoxX* m_productList;
  QLabel* m_countLabel;
  QLabel* m_questionLabel;
  QPushButton* m_viewAll;
  QPushButton* m_dontPrompt;
};
