#include "articles/editors/CArticleDoc.h"

#include "articles/ArticleTempFiles.h"
#include "articles/editors/CCodeEditView.h"
#include "articles/editors/CHtmlTextView.h"
#include "framework/MessageService.h"
#include "framework/View.h"
#include "panes/OpenDatabase.h"
#include "resources/ResourceIds.h"

namespace {

// The document's views: the article view, then the HTML editor, then the code editor.
constexpr std::size_t kHtmlViewPosition = 1;
constexpr std::size_t kCodeViewPosition = 2;

template <class ViewType>
ViewType* viewAt(const std::vector<framework::View*>& views, std::size_t position) {
  return position < views.size() ? qobject_cast<ViewType*>(views[position]) : nullptr;
}

// What the editors hold now counts as what was last stored (or dropped).
void markUnchanged(CHtmlTextView& html, CCodeEditView& code) {
  html.EnterDesignMode();
  code.SetSavePoint();
}

void reportSaveFailure() {
  framework::MessageService::showString(res::IDS_SAVE_TO_DATABASE_FAILED, QMessageBox::Ok,
                                        framework::MessageIcon::Error);
}

// %1 is the article's title.
constexpr const char* kChangedElsewhereText =
    "The article \"%1\" was changed in the database by another program after you opened it.\n\n"
    "Save: store your version over it.\n"
    "Discard: drop your changes and show the stored version.\n"
    "Cancel: go on editing; nothing is saved.";
constexpr const char* kDeletedElsewhereText =
    "The article \"%1\" was deleted from the database by another program. Your changes to it were not saved.";

QMessageBox::StandardButton askAboutStoredChange(const std::string& title) {
  return framework::MessageService::show(QString::fromUtf8(kChangedElsewhereText).arg(QString::fromStdString(title)),
                                         QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                         framework::MessageIcon::Warning, QMessageBox::Cancel);
}

// When the window may close: what to do with the changes that have nowhere to go.
constexpr const char* kDeletedElsewhereChoice =
    "\n\nDiscard: drop your changes.\n"
    "Cancel: keep the window open and go on editing; nothing is saved.";

void reportDeletedElsewhere(const std::string& title) {
  framework::MessageService::show(QString::fromUtf8(kDeletedElsewhereText).arg(QString::fromStdString(title)),
                                  QMessageBox::Ok, framework::MessageIcon::Error);
}

// True when the user drops the changes.
bool dropChangesOfDeletedArticle(const std::string& title) {
  const QString text = QString::fromUtf8(kDeletedElsewhereText).arg(QString::fromStdString(title)) +
                       QString::fromUtf8(kDeletedElsewhereChoice);
  return framework::MessageService::show(text, QMessageBox::Discard | QMessageBox::Cancel,
                                         framework::MessageIcon::Warning, QMessageBox::Cancel) == QMessageBox::Discard;
}

}  // namespace

CArticleDoc::CArticleDoc(Links links) : m_links(std::move(links)) {
  onCommand(res::ID_FILE_SAVE, [this] { SaveArticle(); });
}

CHtmlTextView* CArticleDoc::HtmlView() const { return viewAt<CHtmlTextView>(views(), kHtmlViewPosition); }

CCodeEditView* CArticleDoc::CodeView() const { return viewAt<CCodeEditView>(views(), kCodeViewPosition); }

CDatabaseLayer* CArticleDoc::Database() const {
  return m_links.database != nullptr ? m_links.database->get() : nullptr;
}

bool CArticleDoc::LoadArticle(const std::string& title, int articleId) {
  m_articleTitle = title;
  m_articleId = articleId;
  setTitle(QString::fromStdString(title));

  CHtmlTextView* html = HtmlView();
  CCodeEditView* code = CodeView();
  CDatabaseLayer* database = Database();
  const articles::ArticleTempFiles files;
  if (html == nullptr || code == nullptr || database == nullptr || !files.valid()) return false;
  std::string language;
  if (!database->LoadArticleContent(articleId, title, files.html(), files.richText(), files.code(), language))
    return false;
  const bool htmlLoaded = html->LoadFromFile(files.html());
  const bool codeLoaded = code->LoadFile(files.code(), language);
  if (!htmlLoaded || !codeLoaded) return false;
  setModified(false);
  html->EnterDesignMode();
  code->SetSavePoint();
  return true;
}

bool CArticleDoc::NeedsSaving() const {
  CHtmlTextView* html = HtmlView();
  CCodeEditView* code = CodeView();
  return (html != nullptr && html->IsModified()) || (code != nullptr && code->IsModified());
}

bool CArticleDoc::SaveChanges(SaveOccasion occasion) {
  using ContentSave = CDatabaseLayer::ContentSave;
  using SaveCondition = CDatabaseLayer::SaveCondition;
  if (m_discarded || !NeedsSaving()) return true;
  CHtmlTextView* html = HtmlView();
  CCodeEditView* code = CodeView();
  // Storing one editor's content without the other's would overwrite it with nothing.
  ContentSave saved = html && code ? StoreContent(*html, *code, SaveCondition::IfUnchanged) : ContentSave::Failed;
  if (saved == ContentSave::ChangedElsewhere) {
    const QMessageBox::StandardButton choice = askAboutStoredChange(m_articleTitle);
    if (choice == QMessageBox::Discard) {
      LoadArticle(m_articleTitle, m_articleId);
      return true;
    }
    if (choice != QMessageBox::Save) return false;
    // Over whatever is stored now, but never into an article deleted meanwhile.
    saved = StoreContent(*html, *code, SaveCondition::IfStillArticle);
  }
  if (saved == ContentSave::ArticleDeleted) {
    if (occasion == SaveOccasion::Save) {
      reportDeletedElsewhere(m_articleTitle);
      return true;
    }
    if (!dropChangesOfDeletedArticle(m_articleTitle)) return false;
    markUnchanged(*html, *code);
    return true;
  }
  if (saved != ContentSave::Stored) {
    reportSaveFailure();
    return true;
  }
  markUnchanged(*html, *code);
  return true;
}

CDatabaseLayer::ContentSave CArticleDoc::StoreContent(CHtmlTextView& html, CCodeEditView& code,
                                                      CDatabaseLayer::SaveCondition condition) {
  using ContentSave = CDatabaseLayer::ContentSave;
  CDatabaseLayer* database = Database();
  // The rich-text file stays empty: an article's rich text is stored empty.
  const articles::ArticleTempFiles files;
  if (database == nullptr || !files.valid()) return ContentSave::Failed;
  if (!html.SaveHtml(files.html()) || !code.SaveFile(files.code())) return ContentSave::Failed;
  return database->SaveArticleContent(m_articleId, m_articleTitle, files.html(), files.richText(), files.code(),
                                      code.GetLanguage(), condition);
}

bool CArticleDoc::saveModified() { return SaveChanges(SaveOccasion::MayClose); }

void CArticleDoc::onCloseDocument() {
  SaveArticle();
  if (m_links.closing) m_links.closing(this);
}
