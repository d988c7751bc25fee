#pragma once
// What the article tree pane needs of an article document besides the framework's
// document: its article id and loading an article from the pane's database. The article
// document class implements it; documents of other kinds are left alone by the pane.

#include <string>

class IArticleDocument {
 public:
  virtual ~IArticleDocument() = default;

  // The node id of the article shown, 0 until set.
  virtual int GetArticleId() const = 0;
  virtual void SetArticleId(int articleId) = 0;
  // Loads the article's content into the document's editors; true when both were loaded.
  virtual bool LoadArticle(const std::string& title, int articleId) = 0;
  // The article was deleted: from now on the document stores nothing, not even as it
  // closes, so that no content outlives its article.
  virtual void DiscardContent() = 0;
  // Stores the changes for Save Article Database, whose windows stay open: as the
  // framework's saveModified, except that changes the user drops give way to the stored
  // version (or, with none to show, the window closes). False only when the user chose to
  // go on editing.
  virtual bool SaveKeepingWindow() = 0;
};
