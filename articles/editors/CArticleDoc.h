#pragma once
// The document of one article open for editing. It moves the article's content between
// the article pane's database and its two editors (the HTML editor and the code editor,
// its second and third views) through temporary files, and stores it back on Save and,
// without asking, on close. Whether an article needs saving is asked of its editors:
// the document's own modified flag stays cleared.
//
// The document is handed the article database when it is made, and whom to tell when it
// closes (the article pane, which then forgets it): it looks no window up.

#include "articles/widgets/ArticleEditors.h"
#include "articles/widgets/IArticleDocument.h"
#include "database/CDatabaseLayer.h"
#include "framework/Document.h"

#include <functional>
#include <string>

class CCodeEditView;
class CHtmlTextView;

namespace panes {
class OpenDatabase;
}

class CArticleDoc : public framework::Document, public IArticleDocument {
  Q_OBJECT

 public:
  using Links = articles::ArticleDocumentLinks;

  explicit CArticleDoc(Links links);

  int GetArticleId() const override { return m_articleId; }
  void SetArticleId(int articleId) override { m_articleId = articleId; }

  // Loads the stored content into both editors; true when both were loaded, and they then
  // count as unchanged. False, with the editors as they were, when the content cannot be
  // fetched (no temporary files, no content row, a database error).
  bool LoadArticle(const std::string& title, int articleId) override;
  // Stores the content when either editor changed. When nothing was stored (no temporary
  // file, a lock another program kept, a refusal of the database, another failure) a box
  // says so and why, and the editors stay modified. Nothing at all after DiscardContent.
  // Stored content is never overwritten unseen: when another program saved the article
  // since this document loaded or stored it, the user chooses to store over it, to take
  // the stored version instead (the editors' changes go), or to go on editing unsaved; a
  // chosen overwrite stores only over the version the question was about, else the question
  // comes again. When another program deleted the article (before or while the user
  // chose), nothing is stored, a message says so and the article pane is told.
  // The article's name in every box is the document's title.
  void SaveArticle() { SaveChanges(SaveOccasion::Save); }
  void DiscardContent() override { m_discarded = true; }

  // Stores the article as Save does (closing an article asks nothing unless the stored
  // article changed), so that saving every open document stores each changed article.
  // When the save stored nothing, for any reason, one box says why and the user chooses to
  // drop the changes (the editors then count as unchanged; a window that stays open after
  // all shows the stored version) or, by default, to keep the window and go on editing.
  // False only when the user chose to go on editing.
  bool saveModified() override;
  bool SaveKeepingWindow() override { return SaveChanges(SaveOccasion::StaysOpen); }
  void onCloseDocument() override;

  // The editors by their place in the view list (null when absent).
  CHtmlTextView* HtmlView() const;
  CCodeEditView* CodeView() const;

 private:
  bool NeedsSaving() const;
  // How the document came to store its changes: Save, a save for every open article
  // (the window stays), or one that may close the window.
  enum class SaveOccasion { Save, StaysOpen, MayClose };
  // False when the user chose to go on editing without saving.
  bool SaveChanges(SaveOccasion occasion);
  CDatabaseLayer::ContentSave StoreContent(CHtmlTextView& html, CCodeEditView& code,
                                           CDatabaseLayer::SaveCondition condition);
  CDatabaseLayer* Database() const;
  void ShowStoredVersion();

  Links m_links;
  int m_articleId = 0;
  bool m_discarded = false;
};
