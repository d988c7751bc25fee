#pragma once
// The small modal dialog in which the user types the number of the RFC to open.

#include <QDialog>

class QLineEdit;

class CInputRFCNumDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr unsigned kLowest = 1;
  static constexpr unsigned kHighest = 10000;

  // The box offers `offered` to accept or type over (the last number asked for), or
  // starts empty with 0.
  explicit CInputRFCNumDlg(QWidget* parent = nullptr, unsigned offered = 0);

  // The accepted number (0 until OK accepted one).
  unsigned number() const { return m_number; }
  QLineEdit* numberEdit() const { return m_edit; }

  // OK: the whole text must be a number from 1 to 10000; otherwise a warning is shown
  // and the dialog stays open with the focus back in the edit.
  void accept() override;

 private:
  void refuse(const QString& message);

  QLineEdit* m_edit;
  unsigned m_number = 0;
};
