#include "articles/editors/CArticleDoc.h"

#include "articles/ArticleTempFiles.h"
#include "articles/editors/CCodeEditView.h"
#include "articles/editors/CHtmlTextView.h"
#include "framework/MessageService.h"
#include "framework/Strings.h"
#include "framework/View.h"
#include "panes/OpenDatabase.h"
#include "resources/ResourceIds.h"

#include <QMetaObject>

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

// %1 is the article's title.
constexpr const char* kChangedElsewhereText =
    "The article \"%1\" was changed in the database by another program after you opened it.\n\n"
    "Save: store your version over it.\n"
    "Discard: drop your changes and show the stored version.\n"
    "Cancel: go on editing; nothing is saved.";
constexpr const char* kDeletedElsewhereText =
    "The article \"%1\" was deleted from the database by another program. Your changes to it were not saved.";

QMessageBox::StandardButton askAboutStoredChange(const QString& title) {
  return framework::MessageService::show(QString::fromUtf8(kChangedElsewhereText).arg(title),
                                         QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                         framework::MessageIcon::Warning, QMessageBox::Cancel);
}

// Why a save stored nothing, after the first line of a failed save.
QString failureReason(CDatabaseLayer::ContentSave saved) {
  switch (saved) {
    case CDatabaseLayer::ContentSave::Locked:
      return QStringLiteral("Another program kept the database locked for as long as this program waited.");
    case CDatabaseLayer::ContentSave::Refused:
      return QStringLiteral("The database refused the change: a trigger or another rule of the database stopped it.");
    default:
      return QStringLiteral("The text could not be written to its temporary files or to the database.");
  }
}

// What a save that stored nothing says, beginning with what happened and why.
QString unsavedText(CDatabaseLayer::ContentSave saved, const QString& title) {
  if (saved == CDatabaseLayer::ContentSave::ArticleDeleted) return QString::fromUtf8(kDeletedElsewhereText).arg(title);
  return framework::loadString(res::IDS_SAVE_TO_DATABASE_FAILED) + QStringLiteral("\n\n") + failureReason(saved);
}

// After Save: the window stays as it is.
void reportUnsaved(CDatabaseLayer::ContentSave saved, const QString& title) {
  QString text = unsavedText(saved, title);
  if (saved != CDatabaseLayer::ContentSave::ArticleDeleted)
    text += QStringLiteral("\n\nYour text of the article \"%1\" was not stored; it is still in the window.").arg(title);
  framework::MessageService::show(text, QMessageBox::Ok, framework::MessageIcon::Error);
}

// When the window may close: what to do with the changes that have nowhere to go.
constexpr const char* kUnsavedChoice =
    "\n\nDiscard: drop your changes.\n"
    "Cancel: keep the window open and go on editing; nothing is saved.";

// True when the user drops the changes.
bool dropUnsavedChanges(CDatabaseLayer::ContentSave saved, const QString& title) {
  QString text = unsavedText(saved, title);
  // With several windows asked in turn (the program's exit), the name tells them apart.
  if (saved != CDatabaseLayer::ContentSave::ArticleDeleted)
    text += QStringLiteral(" Your changes to the article \"%1\" were not saved.").arg(title);
  text += QString::fromUtf8(kUnsavedChoice);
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
  m_articleId = articleId;
  setTitle(QString::fromStdString(title));

  CHtmlTextView* html = HtmlView();
  CCodeEditView* code = CodeView();
  CDatabaseLayer* database = Database();
  const articles::ArticleTempFiles files;
  if (html == nullptr || code == nullptr || database == nullptr || !files.valid()) return false;
  std::string language;
  if (!database->LoadArticleContent(articleId, files.paths(), language)) return false;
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
  // A chosen overwrite stores only over the content the question was about: when another
  // program stored again while it was open, the question comes again.
  while (saved == ContentSave::ChangedElsewhere) {
    const QMessageBox::StandardButton choice = askAboutStoredChange(title());
    if (choice == QMessageBox::Discard) {
      LoadArticle(title().toStdString(), m_articleId);
      return true;
    }
    if (choice != QMessageBox::Save) return false;
    saved = StoreContent(*html, *code, SaveCondition::IfAsFound);
  }
  if (saved == ContentSave::Stored) {
    markUnchanged(*html, *code);
    return true;
  }
  if (saved == ContentSave::ArticleDeleted && m_links.articleGone) m_links.articleGone();
  if (occasion == SaveOccasion::Save) {
    reportUnsaved(saved, title());
    return true;
  }
  if (!dropUnsavedChanges(saved, title())) return false;
  if (occasion == SaveOccasion::StaysOpen) {
    ShowStoredVersion();
    return true;
  }
  if (html && code) markUnchanged(*html, *code);
  // The window closes once every window has answered (the program's exit asks them all
  // first); when a later window's Cancel keeps it open, it shows what is stored.
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (!isClosing()) ShowStoredVersion();
      },
      Qt::QueuedConnection);
  return true;
}

// Dropped changes must not stay in a window that stays open: counted as unchanged there,
// they would be stored with the next edit's save.
void CArticleDoc::ShowStoredVersion() {
  if (LoadArticle(title().toStdString(), m_articleId)) return;
  DiscardContent();
  closeDocument();
}

CDatabaseLayer::ContentSave CArticleDoc::StoreContent(CHtmlTextView& html, CCodeEditView& code,
                                                      CDatabaseLayer::SaveCondition condition) {
  using ContentSave = CDatabaseLayer::ContentSave;
  CDatabaseLayer* database = Database();
  // The rich-text file stays empty: an article's rich text is stored empty.
  const articles::ArticleTempFiles files;
  if (database == nullptr || !files.valid()) return ContentSave::Failed;
  if (!html.SaveHtml(files.html()) || !code.SaveFile(files.code())) return ContentSave::Failed;
  return database->SaveArticleContent(m_articleId, files.paths(), code.GetLanguage(), condition);
}

bool CArticleDoc::saveModified() { return SaveChanges(SaveOccasion::MayClose); }

void CArticleDoc::onCloseDocument() {
  SaveArticle();
  if (m_links.closing) m_links.closing(this);
}
