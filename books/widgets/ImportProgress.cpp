/*
 * Keeps a busy window current while the import works on the same thread. The caller has to call
 * update regularly, since a press on Cancel is handled there, and then ask cancelled().
 */
#include "books/widgets/ImportProgress.h"

#include "framework/CentreWindow.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>

#include <algorithm>

namespace books {

namespace {
// Wide enough for a usual path; a longer one is shortened.
constexpr int kWidthInCharacters = 64;
}  // namespace

// The trailing newline already gives the label the two lines that update fills, so the size hint
// allows for both.
ImportProgress::ImportProgress(QWidget* parent)
    : m_dialog(parent), m_label(new QLabel(QCoreApplication::translate("BookImport", "Importing books...\n"))) {
  m_dialog.setLabel(m_label);
  m_dialog.setCancelButtonText(QCoreApplication::translate("BookImport", "Cancel"));
  // Equal limits turn the bar into a busy indicator, which needs no total.
  m_dialog.setRange(0, 0);
  m_dialog.setWindowTitle(QCoreApplication::translate("BookImport", "Import"));
  m_dialog.setWindowModality(Qt::ApplicationModal);
  m_dialog.setMinimumDuration(0);
  m_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  m_dialog.setFixedWidth(
      std::max(m_dialog.sizeHint().width(), m_dialog.fontMetrics().averageCharWidth() * kWidthInCharacters));
  framework::centreWindow(m_dialog, parent);
  m_dialog.show();
}

void ImportProgress::update(std::size_t entriesSeen, const std::string& folder) {
  const QString path = m_label->fontMetrics().elidedText(QString::fromStdString(folder), Qt::ElideMiddle,
                                                         m_label->contentsRect().width());
  // The path goes in last: a "%1" within a folder name would otherwise be replaced by the
  // following arg.
  m_label->setText(QCoreApplication::translate("BookImport", "%1 entries examined\n%2").arg(entriesSeen).arg(path));
  m_dialog.setValue(0);
  // A busy dialog's setValue handles no events itself.
  QCoreApplication::processEvents();
}

}  // namespace books
