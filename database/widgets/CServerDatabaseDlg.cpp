/*
 * Holds a server login in plain fields and can fetch the server's database names with it. Connect
 * checks the port, empties the database list, asks the server with the current fields and then
 * fills the list or shows why it could not. Each getter reads its field afresh, so nothing needs
 * to be kept in step with the typing. The same port check serves Connect here and OK in the
 * surrounding dialog.
 */
#include "database/widgets/CServerDatabaseDlg.h"

#include "database/MySQLBackEnd.h"
#include "database/widgets/DialogPageKeys.h"
#include "framework/MessageService.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include <algorithm>
#include <charconv>
#include <exception>

using framework::MessageIcon;
using framework::MessageService;

namespace {

const unsigned kDefaultPort = 3306;

// The parent owns the field. The object name lets code find it with findChild.
QLineEdit* newField(QWidget* parent, const char* name, const QString& text) {
  auto* field = new QLineEdit(text, parent);
  field->setObjectName(QLatin1String(name));
  return field;
}

// The length goes along, so the conversion does not depend on a terminating zero.
QString fromUtf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<int>(text.size())); }

}  // namespace

CServerDatabaseDlg::CServerDatabaseDlg(QWidget* parent)
    : QWidget(parent),
      m_serverEdit(newField(this, "server", QStringLiteral("localhost"))),
      m_portEdit(newField(this, "port", QString::number(kDefaultPort))),
      m_userEdit(newField(this, "user", QStringLiteral("root"))),
      m_passwordEdit(newField(this, "password", QString())),
      m_databaseCombo(new QComboBox(this)),
      m_connectButton(new QPushButton(QStringLiteral("Connect"), this)) {
  // Digits only: a spin box would clamp a wrong port instead of refusing it.
  m_portEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_portEdit));
  m_passwordEdit->setEchoMode(QLineEdit::Password);
  m_databaseCombo->setObjectName(QStringLiteral("database"));
  m_databaseCombo->setEditable(true);
  // Without this, Enter in the editable combo would add the typed text to the list, which is meant
  // to hold the server's names alone.
  m_databaseCombo->setInsertPolicy(QComboBox::NoInsert);
  m_connectButton->setObjectName(QStringLiteral("connect"));
  // Keeps Enter in the dialog from pressing Connect.
  m_connectButton->setAutoDefault(false);

  auto* layout = new QFormLayout(this);
  layout->addRow(QStringLiteral("Server Address:"), m_serverEdit);
  layout->addRow(QStringLiteral("Port:"), m_portEdit);
  layout->addRow(QStringLiteral("User Name:"), m_userEdit);
  layout->addRow(QStringLiteral("Password:"), m_passwordEdit);
  auto* databaseRow = new QHBoxLayout;
  databaseRow->addWidget(m_databaseCombo, 1);
  databaseRow->addWidget(m_connectButton);
  layout->addRow(QStringLiteral("Database Name:"), databaseRow);
  connect(m_connectButton, &QPushButton::clicked, this, &CServerDatabaseDlg::OnConnect);
}

std::string CServerDatabaseDlg::Server() const { return m_serverEdit->text().toStdString(); }
std::string CServerDatabaseDlg::User() const { return m_userEdit->text().toStdString(); }
std::string CServerDatabaseDlg::Password() const { return m_passwordEdit->text().toStdString(); }
std::string CServerDatabaseDlg::Database() const { return m_databaseCombo->currentText().toStdString(); }

std::optional<unsigned> CServerDatabaseDlg::Port() const {
  const std::string text = m_portEdit->text().toStdString();
  unsigned port = 0;
  const char* end = text.data() + text.size();
  // The validator lets an empty field and too large numbers through, so the whole text is judged
  // here. "3306" is read to its end and gives 3306; "70000" is read but lies out of range;
  // "99999999999" does not fit an unsigned and sets the error code. The comparison with `end`
  // refuses text with anything after the digits.
  const auto parsed = std::from_chars(text.data(), end, port);
  if (text.empty() || parsed.ec != std::errc() || parsed.ptr != end || port < 1 || port > 65535) return std::nullopt;
  return port;
}

bool CServerDatabaseDlg::CheckPort() {
  if (Port()) return true;
  MessageService::show(QStringLiteral("The port must be a number from 1 to 65535."), QMessageBox::Ok,
                       MessageIcon::Warning);
  m_portEdit->setFocus();
  // With the old text selected, the next digit typed replaces it.
  m_portEdit->selectAll();
  return false;
}

void CServerDatabaseDlg::OnConnect() {
  if (!CheckPort()) return;
  // Port() parses the field a second time; it holds a value here because CheckPort() has just
  // found one.
  const database::MySQLLogin login{Server(), *Port(), User(), Password()};
  // Emptied before connecting: a failed Connect must not leave another server's or
  // another login's list to pick from.
  m_databaseCombo->clear();  // also empties the typed text
  std::vector<std::string> names;
  try {
    names = database::listServerDatabases(login);
  } catch (const database::MySQLPingFailed&) {
    // Caught ahead of the general handler, so a failed ping shows this fixed text and not the
    // error's own.
    MessageService::show(QStringLiteral("Failed!"), QMessageBox::Ok, MessageIcon::Error);
    return;
  } catch (const std::exception& error) {
    MessageService::show(QString::fromUtf8(error.what()), QMessageBox::Ok, MessageIcon::Error);
    return;
  }
  QStringList items;
  for (const std::string& name : names) items << fromUtf8(name);
  // A plain comparison would put capitals first: "Beta" before "alpha". This order gives "alpha",
  // "Beta", "gamma".
  std::sort(items.begin(), items.end(),
            [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
  m_databaseCombo->addItems(items);
  // Adding items to an empty combo selects the first one, and Database() would then return a name
  // the user never picked.
  m_databaseCombo->setCurrentIndex(-1);  // listed, not chosen
  MessageService::show(QStringLiteral("OK"), QMessageBox::Ok, MessageIcon::Information);
}

// A line edit passes Enter on to its parent, so the key arrives here and would go on to the
// dialog.
void CServerDatabaseDlg::keyPressEvent(QKeyEvent* event) {
  if (!database::swallowDialogKeys(event)) QWidget::keyPressEvent(event);
}
