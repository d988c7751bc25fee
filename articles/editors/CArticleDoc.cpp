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

void reportSaveFailure() {
  framework::MessageService::showString(res::IDS_SAVE_TO_DATABASE_FAILED, QMessageBox::Ok,
                                        framework::MessageIcon::Error);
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

void CArticleDoc::SaveArticle() {
  if (m_discarded || !NeedsSaving()) return;
  CHtmlTextView* html = HtmlView();
  CCodeEditView* code = CodeView();
  // Storing one editor's content without the other's would overwrite it with nothing.
  if (html == nullptr || code == nullptr || !StoreContent(*html, *code)) {
    reportSaveFailure();
    return;
  }
  html->EnterDesignMode();
  code->SetSavePoint();
}

bool CArticleDoc::StoreContent(CHtmlTextView& html, CCodeEditView& code) {
  CDatabaseLayer* database = Database();
  // The rich-text file stays empty: an article's rich text is stored empty.
  const articles::ArticleTempFiles files;
  if (database == nullptr || !files.valid()) return false;
  if (!html.SaveHtml(files.html()) || !code.SaveFile(files.code())) return false;
  return database->SaveArticleContent(m_articleId, m_articleTitle, files.html(), files.richText(), files.code(),
                                      code.GetLanguage());
}

bool CArticleDoc::saveModified() {
  SaveArticle();
  return true;
}

void CArticleDoc::onCloseDocument() {
  SaveArticle();
  if (m_links.closing) m_links.closing(this);
}
