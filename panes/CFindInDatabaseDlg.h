#pragma once
// The modal dialog that asks both tree panes' Find commands for the text to look for.

#include <QDialog>
#include <QString>

class QLineEdit;

class CFindInDatabaseDlg : public QDialog {
  Q_OBJECT
 public:
  // The parent should be the main window, so that the dialog is owned and centred by it.
  explicit CFindInDatabaseDlg(QWidget* parent = nullptr);

  // The text typed into the edit field, copied when the dialog is accepted; empty before.
  QString m_strTitle;

  QLineEdit* TitleEdit() const { return m_titleEdit; }

  void accept() override;

 private:
  QLineEdit* m_titleEdit;
};
