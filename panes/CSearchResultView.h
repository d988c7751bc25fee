#pragma once
// The window of the "Search Result" pane: one row per match of the last Find, in the order
// the Find added them, and a double click that opens the match in the pane it came from.

#include <QWidget>

#include <functional>
#include <string>
#include <utility>
#include <vector>

class QTableView;

namespace panes {
class SearchResultModel;
}

class CSearchResultView : public QWidget {
  Q_OBJECT
 public:
  // What the rows are.
  enum ResultKind { kNoResults = 0, kArticleResults = 1, kBookResults = 2 };
  // Opens the node with the given id in the pane that owns results of one kind.
  using ResultOpener = std::function<void(int nodeId)>;

  explicit CSearchResultView(QWidget* parent = nullptr);

  // A Find calls these in this order: ClearResults, SetResultKind, then AddResult per match.
  void ClearResults();
  void SetResultKind(int kind);
  void AddResult(int nodeId, const std::string& title);
  // Adds many matches at once, in their order.
  void AddResults(std::vector<std::pair<int, std::string>> results);
  // Drops the rows when they are of `kind`: their database was closed, so they name nodes
  // that no longer open.
  void ForgetResultsOf(int kind);
  // Drops the rows of deleted nodes when the rows are of `kind`: they would open nothing.
  // `deleted` answers whether a node id is among them.
  void ForgetDeletedResults(int kind, const std::function<bool(int nodeId)>& deleted);

  // How each kind opens, set where the panes are wired together: articles through the
  // article pane (OpenArticle), books through the book pane (OpenBook). A kind without an
  // opener opens nothing.
  void SetResultOpener(int kind, ResultOpener opener);

  int ResultKind() const { return m_resultKind; }
  const std::vector<std::pair<int, std::string>>& Results() const;
  QTableView* List() const { return m_wndList; }

 private:
  void OnResultDblClk();

  panes::SearchResultModel* m_model;
  QTableView* m_wndList;
  int m_resultKind = kNoResults;
  ResultOpener m_articleOpener;
  ResultOpener m_bookOpener;
};
