/*
 * Builds the modal question about found updates and turns the user's answer into a dialog result
 * code. The constructor fills the list in the order of the controller's products, so a row number
 * is also an index into GetItems; the double click and the balloon both rely on that. The buttons
 * end the dialog with a code of their own, while a double click first narrows the controller to
 * one product. The controller is held by reference, so it must outlive the dialog, and its
 * products must keep their order while the question is open.
 */
#include "updater/widgets/CPromptDialog.h"

#include "framework/CentreWindow.h"
#include "resources/UpdaterStrings.h"
#include "updater/CDoUpdate.h"
#include "updater/widgets/AboutLibrary.h"
#include "updater/widgets/CListBoxX.h"
#include "updater/widgets/UpdaterImages.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

constexpr const char* kBalloonStyle =
    "body {font-size: 10pt; color:black; font-family:Verdana}p {font-size: 10pt; color:black; font-family:Verdana; "
    "font-weight:bold}h1 {font-size: 14pt; color:black; font-family:Verdana; font-weight:bold}h2 {font-size: 13pt; "
    "color:#ff9900; font-family:Verdana; font-weight:bold}h3 {font-size: 12pt; color:#ff9900; font-family:Arial; "
    "font-weight:bold}h4 {font-size: 10pt; color:black; font-family:Verdana; font-weight:bold}h5 {font-size: 9pt; "
    "color:#ff9900; font-family:Verdana; font-weight:bold}h6 {font-size: 65%; color:#626262; font-family:Verdana; "
    "font-weight:normal}pre {font-size: 9pt; font-family:Courier; background-color:#fbedbb}code {color:#990000; "
    "font-family:Arial}a:link {text-decoration:none; color:blue}a:hover {text-decoration:underline; color:blue}sub "
    "{font-size:65%; vertical-align:bottom}sup {font-size:65%; vertical-align:top}big {font-size:125%}small "
    "{font-size:75%}.cpp-comment {color:green; font-style:italic}";

QString updaterText(int id) { return QString::fromStdString(updres::loadUpdaterString(id)); }

}  // namespace

CPromptDialog::CPromptDialog(CDoUpdate& controller, std::filesystem::path aboutFolder, QWidget* parent)
    : QDialog(parent), m_controller(controller), m_aboutFolder(std::move(aboutFolder)) {
  updater::widgets::loadImageResources();
  setWindowTitle(QStringLiteral("检测到升级项"));
  setWindowIcon(updater::widgets::programIcon());
  m_productList = new CListBoxX(this);
  m_countLabel = new QLabel(this);
  m_questionLabel = new QLabel(updaterText(updres::IDS_UPDATE_NOW), this);
  m_viewAll = new QPushButton(QStringLiteral("查看全部"), this);
  m_dontPrompt = new QPushButton(QStringLiteral("不再提示"), this);
  // Enter must never answer "do not prompt" (which ends the updater): it views all.
  m_viewAll->setDefault(true);
  m_dontPrompt->setAutoDefault(false);

  QFont bold = m_countLabel->font();
  bold.setBold(true);
  bold.setPointSize(14);
  m_countLabel->setFont(bold);
  const auto count = static_cast<long long>(m_controller.GetItems().size());
  // The text is not run through a format function: "%d" is simply replaced, so with 3 products it
  // becomes "3".
  m_countLabel->setText(updaterText(updres::IDS_NEW_VERSIONS_COUNT).replace("%d", QString::number(count)));

  auto* picture = new QLabel(this);
  picture->setPixmap(updater::widgets::promptPicture());
  auto* side = new QVBoxLayout;
  side->addWidget(m_countLabel);
  side->addWidget(m_productList, 1);
  side->addWidget(m_questionLabel);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(m_viewAll);
  buttons->addWidget(m_dontPrompt);
  side->addLayout(buttons);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(picture, 0, Qt::AlignTop);
  layout->addLayout(side, 1);
  resize(520, 300);

  for (const auto& product : m_controller.GetItems())
    m_productList->AddItem(QString::fromStdString(product->GetIconFile()), QString::fromStdString(product->GetName()),
                           QString::fromStdString(product->GetChangeLog()));

  const QString about = updaterText(updres::IDS_ABOUT);
  if (!about.isEmpty()) {
    auto* action = new QAction(about, this);
    action->setData(updres::IDS_ABOUT);
    connect(action, &QAction::triggered, this, [this] { updater::widgets::showAboutFromLibrary(m_aboutFolder); });
    addAction(action);
    // With this policy a right click lists the dialog's own actions, so the action needs no menu
    // object.
    setContextMenuPolicy(Qt::ActionsContextMenu);
  }
  connect(m_viewAll, &QPushButton::clicked, this, [this] { done(kViewAll); });
  connect(m_dontPrompt, &QPushButton::clicked, this, [this] { done(kDontPrompt); });
  connect(m_productList, &QListWidget::doubleClicked, this, &CPromptDialog::OnListDoubleClicked);
  // Tool tip events over the rows reach the viewport, not the list itself, so the filter has to
  // sit there.
  m_productList->viewport()->installEventFilter(this);
}

// Without this override exec() would return Rejected, and CUpdaterDlg::CheckForUpdates, which
// tests only for the codes of Result, would neither open its list nor end.
void CPromptDialog::reject() { done(kDontPrompt); }

void CPromptDialog::OnListDoubleClicked(const QModelIndex& index) {
  if (!index.isValid()) return;
  // KeepOnly runs before done(), so the code that called exec() already finds the shortened
  // product list.
  m_controller.KeepOnly(static_cast<std::size_t>(index.row()));
  done(kOneProduct);
}

QString CPromptDialog::BalloonText(int row) const {
  const auto& items = m_controller.GetItems();
  if (items.empty()) return {};
  // A negative row is brought to the last product too: with 3 products both 7 and -1 become 2. The
  // empty list has to return first, because it has no last index.
  if (row < 0 || row >= static_cast<int>(items.size())) row = static_cast<int>(items.size()) - 1;
  const CSoftwareUpdate& product = *items[static_cast<std::size_t>(row)];
  // Server texts are escaped: a name or log must never make the balloon read local files.
  QString log = QString::fromStdString(product.GetChangeLog()).replace("\r\n", "\n").toHtmlEscaped();
  // Break tags go in only after the escaping; the other way round they would be escaped themselves
  // and shown as text.
  log.replace("\n", "<br>");
  // One arg call puts in all three texts, so a "%3" inside a product's name or log is not taken
  // for a placeholder.
  return QStringLiteral(
             "<style>%1</style><table><tr><td><img src=\":/updater/128.png\" width=32 height=32></td>"
             "<td><center><h2>%2</h2><br><hr></center><br>%3</td></tr></table>")
      .arg(QString::fromLatin1(kBalloonStyle), QString::fromStdString(product.GetName()).toHtmlEscaped(), log);
}

bool CPromptDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_productList->viewport() && event->type() == QEvent::ToolTip) {
    const auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = m_productList->indexAt(help->pos());
    // Below the last row the nearest row is the last one.
    const int row = index.isValid() ? index.row() : m_productList->count() - 1;
    // With no products the balloon text is empty, and showText then hides the tool tip.
    QToolTip::showText(help->globalPos(), BalloonText(row), m_productList);
    // Ends the event here, so the view does not go on to look for a tool tip of the item itself.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void CPromptDialog::showEvent(QShowEvent* event) {
  // Only when the program shows it: a window the system shows again stays where it was.
  if (!event->spontaneous()) framework::centreWindow(*this, parentWidget());
  QDialog::showEvent(event);
}
