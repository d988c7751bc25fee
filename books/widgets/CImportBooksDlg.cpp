/*
 * Collects the settings of a book import in a dialog and hands them back as one value. The
 * constructor builds the fields and wires the buttons; OnBrowse passes the typed folder to the
 * held chooser and writes its answer into the same field. Request reads the widgets directly, so
 * they alone hold the settings and no second copy can fall out of step.
 */
#include "books/widgets/CImportBooksDlg.h"

#include "resources/ResourceIds.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {

// Qt answers an empty string on cancel; turning that into nullopt lets OnBrowse tell it from a
// choice. The typed text serves as the starting directory.
std::optional<QString> chooseFolder(QWidget* parent, const QString& typed) {
  const QString folder = QFileDialog::getExistingDirectory(parent, QObject::tr("Select directory to import:"), typed);
  if (folder.isEmpty()) return std::nullopt;
  return folder;
}

QString controlName(int id) { return QStringLiteral("control%1").arg(id); }

}  // namespace

CImportBooksDlg::CImportBooksDlg(QWidget* parent)
    : QDialog(parent),
      m_folder(new QLineEdit(this)),
      m_btnBrowse(new QToolButton(this)),
      m_filter(new QLineEdit(QString::fromLatin1(kDefaultFilter), this)),
      m_recursive(new QCheckBox(tr("&Recursive"), this)),
      m_chooseFolder(chooseFolder) {
  setWindowTitle(tr("Import books from directory(ies):"));
  setObjectName(QStringLiteral("dialog%1").arg(res::IDD_IMPORT_BOOKS));
  m_folder->setObjectName(controlName(res::IDC_IMPORT_FOLDER));
  m_btnBrowse->setObjectName(controlName(res::IDC_IMPORT_BROWSE));
  m_filter->setObjectName(controlName(res::IDC_IMPORT_FILTER));
  m_recursive->setObjectName(controlName(res::IDC_IMPORT_RECURSIVE));
  m_btnBrowse->setText(QStringLiteral("..."));
  m_recursive->setChecked(true);

  auto* folderLabel = new QLabel(tr("&Diretory:"), this);
  // The buddy makes the label's Alt shortcut move the focus to the field; without one the
  // ampersand would show as text.
  folderLabel->setBuddy(m_folder);
  auto* filterLabel = new QLabel(tr("&Filter:"), this);
  filterLabel->setBuddy(m_filter);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

  auto* layout = new QGridLayout(this);
  layout->addWidget(folderLabel, 0, 0);
  layout->addWidget(m_folder, 0, 1);
  layout->addWidget(m_btnBrowse, 0, 2);
  layout->addWidget(filterLabel, 1, 0);
  // Spans columns 1 and 2, so the filter ends below the browse button.
  layout->addWidget(m_filter, 1, 1, 1, 2);
  layout->addWidget(m_recursive, 2, 1, 1, 2);
  layout->addWidget(buttons, 3, 0, 1, 3);
  setMinimumWidth(480);

  connect(m_btnBrowse, &QToolButton::clicked, this, &CImportBooksDlg::OnBrowse);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

ImportRequest CImportBooksDlg::Request() const {
  return {m_folder->text(), m_filter->text(), m_recursive->isChecked()};
}

// Takes effect at the next OnBrowse, which calls the chooser unchecked: an empty function would
// throw there.
void CImportBooksDlg::SetFolderChooser(std::function<std::optional<QString>(QWidget*, const QString&)> chooser) {
  m_chooseFolder = std::move(chooser);
}

void CImportBooksDlg::OnBrowse() {
  // A cancelled chooser keeps what was typed.
  if (const std::optional<QString> folder = m_chooseFolder(this, m_folder->text())) m_folder->setText(*folder);
}
