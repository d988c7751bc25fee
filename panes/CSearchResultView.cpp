#include "panes/CSearchResultView.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int kTitleColumnWidth = 600;
}  // namespace

CSearchResultView::CSearchResultView(QWidget* parent) : QWidget(parent), m_wndList(new QTableWidget(0, 1, this)) {
  auto* titles = new QTableWidgetItem(QStringLiteral("Titles"));
  titles->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  m_wndList->setHorizontalHeaderItem(0, titles);
  m_wndList->horizontalHeader()->setStretchLastSection(false);
  m_wndList->setColumnWidth(0, kTitleColumnWidth);
  m_wndList->verticalHeader()->hide();
  m_wndList->setShowGrid(true);
  m_wndList->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_wndList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_wndList->setSortingEnabled(false);
  m_wndList->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_wndList);
  setFocusProxy(m_wndList);

  connect(m_wndList, &QTableWidget::cellDoubleClicked, this, [this] { OnResultDblClk(); });
}

void CSearchResultView::ClearResults() {
  m_resultKind = kNoResults;
  m_wndList->setRowCount(0);
  m_results.clear();
}

void CSearchResultView::SetResultKind(int kind) { m_resultKind = kind; }

void CSearchResultView::AddResult(int nodeId, const std::string& title) {
  m_results.emplace_back(nodeId, title);
  const int row = m_wndList->rowCount();
  m_wndList->insertRow(row);
  m_wndList->setItem(row, 0, new QTableWidgetItem(QString::fromStdString(title)));
}

void CSearchResultView::ForgetResultsOf(int kind) {
  if (m_resultKind == kind) ClearResults();
}

void CSearchResultView::SetResultOpener(int kind, ResultOpener opener) {
  if (kind == kArticleResults) m_articleOpener = std::move(opener);
  if (kind == kBookResults) m_bookOpener = std::move(opener);
}

void CSearchResultView::OnResultDblClk() {
  // The selection model lists rows in the order they were selected: the first selected row
  // is the lowest of them.
  const QModelIndexList rows = m_wndList->selectionModel()->selectedRows();
  if (rows.isEmpty()) return;
  const int row = std::min_element(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) {
                    return a.row() < b.row();
                  })->row();
  if (row < 0 || static_cast<std::size_t>(row) >= m_results.size()) return;
  const int nodeId = m_results[static_cast<std::size_t>(row)].first;
  const ResultOpener& opener = m_resultKind == kArticleResults ? m_articleOpener
                               : m_resultKind == kBookResults  ? m_bookOpener
                                                               : ResultOpener();
  if (opener) opener(nodeId);
}
