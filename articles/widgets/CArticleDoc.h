#pragma once
// The document of one article open for editing. It moves the article's content between
// the article pane's database and its two editors (the HTML editor and the code editor,
// its second and third views) through temporary files, and stores it back on Save and,
// without asking, on close. Whether an article needs saving is asked of its editors:
// the document's own modified flag stays cleared.

#include "articles/widgets/IArticleDocument.h"
#include "framework/Document.h"

#include <string>

class CArticleTreeView;
class CCodeEditView;
class CDatabaseLayer;
class CHtmlTextView;

class CArticleDoc : public framework::Document, public IArticleDocument {
  Q_OBJECT

 public:
  CArticleDoc();

  int GetArticleId() const override { return m_articleId; }
  void SetArticleId(int articleId) override { m_articleId = articleId; }

  // Loads the stored content into both editors; true when both were loaded, and they then
  // count as unchanged. False, with the editors as they were, when the content cannot be
  // fetched (no temporary files, no content row, a database error).
  bool LoadArticle(const std::string& title, int articleId) override;
  // Stores the content when either editor changed. Nothing is stored when a temporary file
  // cannot be made or written; that and a failed store show "Saving to database failed!",
  // and the editors then stay modified.
  void SaveArticle();

  void onCloseDocument() override;

  // The editors by their place in the view list (null when absent).
  CHtmlTextView* HtmlView() const;
  CCodeEditView* CodeView() const;

 private:
  bool NeedsSaving() const;
  bool StoreContent(CHtmlTextView& html, CCodeEditView& code);
  static CArticleTreeView* ArticlePane();
  static CDatabaseLayer* Database();

  std::string m_articleTitle;
  int m_articleId = 0;
};
