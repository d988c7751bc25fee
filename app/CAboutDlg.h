#pragma once
// The About box: the product title, the version of the running program, and the
// product's web address as a link that opens in the browser.

#include <QDialog>
#include <QLabel>

#include <vector>

class QPushButton;

namespace app {

// A label that opens its own text with the desktop when clicked.
class WebLinkLabel : public QLabel {
  Q_OBJECT

 public:
  explicit WebLinkLabel(const QString& address, QWidget* parent = nullptr);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace app

class CAboutDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CAboutDlg(QWidget* parent = nullptr);

  QLabel* titleLabel() const { return m_titleLabel; }
  QLabel* versionLabel() const { return m_versionLabel; }
  QLabel* webLink() const { return m_webLink; }

  // "Version: " and the FileVersion of the given program ("" after it when it has none).
  static QString versionText(const QString& programPath);

 private:
  void MakeRoomForTitle(QLabel& background, const std::vector<QWidget*>& below);

  QLabel* m_titleLabel;
  QLabel* m_versionLabel;
  QLabel* m_webLink;
};
