/*
 * Asks for an RFC number in a line edit. OK leads to accept(), which parses the text, checks its
 * range and only then stores the number and closes the dialog. Bad input goes to refuse(), which
 * warns and leaves the dialog open with the text selected.
 */
#include "rfc/widgets/CInputRFCNumDlg.h"

#include "framework/MessageService.h"
#include "framework/WindowCaption.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <charconv>

namespace {

const char kNotANumber[] = "Please enter an integer.";
const char kOutOfRange[] = "Please enter an integer between 1 and 10000.";

}  // namespace

CInputRFCNumDlg::CInputRFCNumDlg(QWidget* parent, unsigned offered) : QDialog(parent), m_edit(new QLineEdit(this)) {
  setWindowTitle(QStringLiteral("Input RFC number:"));
  m_edit->setObjectName(QStringLiteral("number"));  // edit 1000
  // The pattern also matches an empty field and sets no limit on length, so accept() still has to
  // check both.
  m_edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_edit));
  // Never 0, which OK would refuse.
  if (offered != 0) m_edit->setText(QString::number(offered));
  m_edit->selectAll();  // typing replaces the offered number

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &CInputRFCNumDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CInputRFCNumDlg::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_edit);
  layout->addWidget(buttons);
  setLayout(layout);
  framework::fitCaption(*this);
}

void CInputRFCNumDlg::accept() {
  const QByteArray text = m_edit->text().toLatin1();
  unsigned long long value = 0;
  const char* begin = text.constData();
  const char* end = begin + text.size();
  // Parsing stops at the first character that is no digit, so stop != end catches trailing text. A
  // number too large for unsigned long long sets error and gets the not-a-number message, not the
  // range one.
  const auto [stop, error] = std::from_chars(begin, end, value);
  if (text.isEmpty() || error != std::errc() || stop != end) {
    refuse(QString::fromLatin1(kNotANumber));
    return;
  }
  if (value < kLowest || value > kHighest) {
    refuse(QString::fromLatin1(kOutOfRange));
    return;
  }
  // The range was tested on the wide value, so a huge number cannot wrap into range through this
  // cast.
  m_number = static_cast<unsigned>(value);
  QDialog::accept();
}

void CInputRFCNumDlg::refuse(const QString& message) {
  framework::MessageService::show(message, QMessageBox::Ok, framework::MessageIcon::Warning);
  m_edit->setFocus();
  m_edit->selectAll();
}
