/*
 * Builds the dialog from a type combo, two tab pages and OK and Cancel, and passes its setters and
 * getters straight on to the page concerned. The values live in the pages' fields and are read
 * from there at each call; only the database type is copied, when OK is pressed. OK closes the
 * dialog unless a server database is chosen and its port is not valid.
 */
#include "database/widgets/CSelectDatabaseDlg.h"

#include "database/widgets/CFileDatabaseDlg.h"
#include "database/widgets/CServerDatabaseDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const char kFileDatabaseText[] = "File Database";
const char kServerDatabaseText[] = "Server Database";

}  // namespace

CSelectDatabaseDlg::CSelectDatabaseDlg(QWidget* parent)
    : QDialog(parent),
      m_typeCombo(new QComboBox(this)),
      m_tabs(new QTabWidget(this)),
      m_filePage(new CFileDatabaseDlg),
      m_serverPage(new CServerDatabaseDlg) {
  setWindowTitle(QStringLiteral("Select Database"));
  m_typeCombo->setObjectName(QStringLiteral("type"));
  // The position carries the meaning: accept() reads index 0 as the file type and any other index
  // as the server type.
  m_typeCombo->insertItem(0, QLatin1String(kFileDatabaseText));
  m_typeCombo->insertItem(1, QLatin1String(kServerDatabaseText));
  m_typeCombo->setCurrentIndex(0);
  m_tabs->setObjectName(QStringLiteral("tabs"));
  m_tabs->addTab(m_filePage, QLatin1String(kFileDatabaseText));  // the tab widget owns the pages
  m_tabs->addTab(m_serverPage, QLatin1String(kServerDatabaseText));

  auto* typeRow = new QHBoxLayout;
  typeRow->addWidget(new QLabel(QStringLiteral("Database Type:"), this));
  typeRow->addWidget(m_typeCombo, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  // Goes to the override here rather than straight to QDialog, so that OK cannot skip the port
  // check.
  connect(buttons, &QDialogButtonBox::accepted, this, &CSelectDatabaseDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CSelectDatabaseDlg::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(typeRow);
  layout->addWidget(m_tabs, 1);
  layout->addWidget(buttons);
}

void CSelectDatabaseDlg::SetOpenExisting(bool openExisting) { m_filePage->SetOpenExisting(openExisting); }
void CSelectDatabaseDlg::SetArticles(bool articles) { m_filePage->SetArticles(articles); }
std::string CSelectDatabaseDlg::GetFilePath() const { return m_filePage->FilePath(); }
std::string CSelectDatabaseDlg::GetServer() const { return m_serverPage->Server(); }
// 0 can stand for "no port", since Port() gives numbers from 1 up.
unsigned CSelectDatabaseDlg::GetPort() const { return m_serverPage->Port().value_or(0); }
std::string CSelectDatabaseDlg::GetUser() const { return m_serverPage->User(); }
std::string CSelectDatabaseDlg::GetPassword() const { return m_serverPage->Password(); }
std::string CSelectDatabaseDlg::GetDatabase() const { return m_serverPage->Database(); }

void CSelectDatabaseDlg::accept() {
  m_databaseType = m_typeCombo->currentIndex() != 0 ? kServerDatabase : kFileDatabase;
  // The port is looked at for a server database alone, so a bad number on the server page neither
  // warns nor blocks when a file is chosen.
  if (m_databaseType == kServerDatabase && !m_serverPage->CheckPort()) {
    m_tabs->setCurrentWidget(m_serverPage);  // where the focus went
    // Leaving without QDialog::accept() keeps the dialog open with all input in place.
    return;
  }
  QDialog::accept();
}
