/*
 * Builds the two editor pages and passes the selected one to the frame. OnCreate does its work
 * once: it attaches each page to the document and then calls OnSelectedTabChanged, which later tab
 * changes reach through the signal. The view must already sit in its article frame by then, since
 * otherwise no active view is set.
 */
#include "articles/editors/CArticleView.h"

#include "articles/editors/CArticleFrame.h"
#include "articles/editors/CCodeEditView.h"
#include "articles/editors/CHtmlTextView.h"

#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

CArticleView::CArticleView(SchemeNameSource schemeNames, QWidget* parent)
    : framework::View(parent), m_schemeNames(std::move(schemeNames)), m_wndTabControl(new QTabWidget(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_wndTabControl);
  m_wndTabControl->setTabPosition(QTabWidget::South);
  m_wndTabControl->setDocumentMode(true);
}

void CArticleView::OnCreate() {
  if (m_created) return;
  m_created = true;
  m_htmlView = new CHtmlTextView();
  AddView(m_htmlView, QStringLiteral("HTML Text"), style()->standardIcon(QStyle::SP_FileIcon));
  m_codeView = new CCodeEditView(m_schemeNames ? m_schemeNames() : std::vector<std::string>{});
  AddView(m_codeView, QStringLiteral("Code"), style()->standardIcon(QStyle::SP_FileDialogContentsView));
  // Connected after both pages are in, because adding the first page already changes the current
  // index. The call below then reports index 0, the HTML page, just once.
  connect(m_wndTabControl, &QTabWidget::currentChanged, this, &CArticleView::OnSelectedTabChanged);
  OnSelectedTabChanged(m_wndTabControl->currentIndex());
}

void CArticleView::AddView(framework::View* view, const QString& caption, const QIcon& icon) {
  view->attachDocument(document());
  m_wndTabControl->addTab(view, icon, caption);
}

void CArticleView::OnSelectedTabChanged(int index) {
  auto* view = qobject_cast<framework::View*>(m_wndTabControl->widget(index));
  auto* articleFrame = qobject_cast<CArticleFrame*>(frame());
  // Without a page the index is -1 and widget() gives null, so nothing is reported.
  if (view == nullptr || articleFrame == nullptr) return;
  articleFrame->SetActiveView(view);
  // The window's title and the main window's title follow the document.
  if (framework::Document* doc = document()) emit doc->titleChanged(doc->title());
}
