/*
 * Shows a path field with a Browse button; the field's text is the only place the path is kept.
 * Browse hands the two mode flags to a replaceable chooser function and writes a path it returns
 * into the field, over whatever was typed. The flags are read at each click, so the owner can
 * change them at any time before one.
 */
#include "database/widgets/CFileDatabaseDlg.h"

#include "database/widgets/DatabaseFileDialogs.h"
#include "database/widgets/DialogPageKeys.h"
#include "resources/ResourceIds.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CFileDatabaseDlg::CFileDatabaseDlg(QWidget* parent)
    : QWidget(parent),
      m_chooser(&CFileDatabaseDlg::chooseWithFileDialog),
      m_pathEdit(new QLineEdit(this)),
      m_browseButton(new QPushButton(QStringLiteral("Browse"), this)) {
  m_pathEdit->setObjectName(QStringLiteral("path"));
  m_browseButton->setObjectName(QStringLiteral("browse"));
  // In a QDialog push buttons are auto-default, so Enter could otherwise press Browse.
  m_browseButton->setAutoDefault(false);
  auto* layout = new QGridLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("File path:"), this), 0, 0);
  layout->addWidget(m_pathEdit, 0, 1);
  layout->addWidget(m_browseButton, 0, 2);
  // The empty second row takes the spare height and keeps the field at the top.
  layout->setRowStretch(1, 1);
  connect(m_browseButton, &QPushButton::clicked, this, &CFileDatabaseDlg::OnBrowse);
}

void CFileDatabaseDlg::SetFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }

std::string CFileDatabaseDlg::FilePath() const { return m_pathEdit->text().toStdString(); }

void CFileDatabaseDlg::OnBrowse() {
  const std::optional<std::string> chosen = m_chooser(this, m_bOpenExisting, m_bArticles);
  // A cancelled chooser leaves the typed path as it was.
  if (chosen) m_pathEdit->setText(QString::fromStdString(*chosen));
}

std::optional<std::string> CFileDatabaseDlg::chooseWithFileDialog(QWidget* parent, bool openExisting, bool articles) {
  // Filter and suffix follow the same flag, so a name typed without a suffix matches the filter
  // shown.
  const int filter = articles ? res::IDS_ARTICLE_DB_FILTER : res::IDS_BOOK_DB_FILTER;
  const QString suffix = articles ? QStringLiteral("adb") : QStringLiteral("bdb");
  return openExisting ? database::askDatabaseFileToOpen(parent, filter, suffix)
                      : database::askDatabaseFileToCreate(parent, filter, suffix);
}

void CFileDatabaseDlg::keyPressEvent(QKeyEvent* event) {
  if (!database::swallowDialogKeys(event)) QWidget::keyPressEvent(event);
}
