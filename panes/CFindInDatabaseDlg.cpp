/*
 * Builds a one-field dialog whose text outlives the edit in m_strTitle once OK is pressed.
 */
#include "panes/CFindInDatabaseDlg.h"

#include "framework/WindowCaption.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
constexpr int kTitleEditId = 1018;
}

CFindInDatabaseDlg::CFindInDatabaseDlg(QWidget* parent) : QDialog(parent), m_titleEdit(new QLineEdit(this)) {
  setWindowTitle(QStringLiteral("Find in database:"));
  // Gives the field the object name "edit1018", by which findChild can reach it.
  m_titleEdit->setObjectName(QStringLiteral("edit%1").arg(kTitleEditId));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  // accept is virtual, so OK runs the override below.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel(QStringLiteral("Title constains:"), this);
  label->setBuddy(m_titleEdit);
  layout->addWidget(label);
  layout->addWidget(m_titleEdit);
  layout->addWidget(buttons);
  framework::fitCaption(*this);
}

void CFindInDatabaseDlg::accept() {
  // Copied before the base call, which closes the dialog and emits accepted; Cancel leaves
  // m_strTitle untouched.
  m_strTitle = m_titleEdit->text();
  QDialog::accept();
}
