/*
 * Shows the matches held by a SearchResultModel in a read-only table and sends a double click to
 * the opener of the current result kind. All rows share one kind, kept beside the model, and it
 * decides both who opens a row and which Forget calls apply. A row's number is also its index in
 * Results(), which ties the table to the model's order.
 */
#include "panes/CSearchResultView.h"

#include "panes/SearchResultModel.h"

#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int kTitleColumnWidth = 600;
}  // namespace

CSearchResultView::CSearchResultView(QWidget* parent)
    : QWidget(parent), m_model(new panes::SearchResultModel(this)), m_wndList(new QTableView(this)) {
  // The model goes in before the width is set, since a width only takes on a column that exists.
  m_wndList->setModel(m_model);
  m_wndList->horizontalHeader()->setStretchLastSection(false);
  m_wndList->setColumnWidth(0, kTitleColumnWidth);
  m_wndList->verticalHeader()->hide();
  m_wndList->setShowGrid(true);
  m_wndList->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_wndList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Sorting would break nothing here only if Results() moved along with the rows, so the order of
  // adding stays.
  m_wndList->setSortingEnabled(false);
  m_wndList->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_wndList);
  // Focus given to this widget goes to the table, so the keyboard works on the rows.
  setFocusProxy(m_wndList);

  connect(m_wndList, &QAbstractItemView::doubleClicked, this, [this] { OnResultDblClk(); });
}

void CSearchResultView::ClearResults() {
  // With the kind reset, a later Forget call for the old kind does nothing.
  m_resultKind = kNoResults;
  m_model->clear();
}

void CSearchResultView::SetResultKind(int kind) { m_resultKind = kind; }

void CSearchResultView::AddResult(int nodeId, const std::string& title) { m_model->append({{nodeId, title}}); }

void CSearchResultView::AddResults(std::vector<std::pair<int, std::string>> results) {
  m_model->append(std::move(results));
}

void CSearchResultView::ForgetResultsOf(int kind) {
  if (m_resultKind == kind) ClearResults();
}

void CSearchResultView::ForgetDeletedResults(int kind, const std::function<bool(int nodeId)>& deleted) {
  // The kind is checked first because `deleted` knows only the ids of its own kind. The kind stays
  // set even when no row is left.
  if (m_resultKind == kind) m_model->removeIf(deleted);
}

const std::vector<std::pair<int, std::string>>& CSearchResultView::Results() const { return m_model->results(); }

void CSearchResultView::SetResultOpener(int kind, ResultOpener opener) {
  // A kind other than these two is ignored.
  if (kind == kArticleResults) m_articleOpener = std::move(opener);
  if (kind == kBookResults) m_bookOpener = std::move(opener);
}

void CSearchResultView::OnResultDblClk() {
  // The selection model lists rows in the order they were selected: the first selected row
  // is the lowest of them.
  const QModelIndexList rows = m_wndList->selectionModel()->selectedRows();
  if (rows.isEmpty()) return;
  // With rows 5, 2 and 7 selected, row 2 opens.
  const int row = std::min_element(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) {
                    return a.row() < b.row();
                  })->row();
  if (row < 0 || static_cast<std::size_t>(row) >= Results().size()) return;
  const int nodeId = Results()[static_cast<std::size_t>(row)].first;
  // The conditional yields a temporary copy that lives until the function returns, so an opener
  // that calls SetResultOpener does not destroy itself while running.
  const ResultOpener& opener = m_resultKind == kArticleResults ? m_articleOpener
                               : m_resultKind == kBookResults  ? m_bookOpener
                                                               : ResultOpener();
  if (opener) opener(nodeId);
}
