#include "articles/widgets/ArticleEditors.h"

#include "framework/ChildFrame.h"
#include "framework/Document.h"
#include "framework/MessageService.h"
#include "framework/View.h"
#include "platform/LibraryLoader.h"

#include <memory>

namespace articles {

namespace {

platform::ModuleTable<ArticleEditors>& editorsTable() {
  static platform::ModuleTable<ArticleEditors> table(kArticleEditorsModuleName, kArticleEditorsEntry,
                                                     kArticleEditorsVersion);
  return table;
}

// Stands in for the article document when the editors cannot be loaded: it fails to load,
// so the template drops it with its frame and view, as any document that cannot be loaded.
class UnloadableDocument : public framework::Document {
 public:
  bool onNewDocument() override { return false; }
  bool onOpenDocument(const QString&) override { return false; }
};

// The template's classes, made from the editors the first time a document is asked for.
struct ClassesOnUse {
  SchemeNameSource schemeNames;
  ArticleDocumentLinks links;
  framework::DocumentClasses classes;

  bool load() {
    if (classes.isComplete()) return true;
    std::string error;
    const ArticleEditors* editors = articleEditors(error);
    if (!editors) {
      framework::MessageService::show(
          QStringLiteral("The article editors could not be loaded: %1").arg(QString::fromStdString(error)),
          QMessageBox::Ok, framework::MessageIcon::Error);
      return false;
    }
    classes = editors->documentClasses(schemeNames, links);
    return classes.isComplete();
  }
};

}  // namespace

const ArticleEditors* articleEditors(std::string& error) { return editorsTable().get(error); }

void useLinkedArticleEditors(const ArticleEditors* editors) { editorsTable().useLinked(editors); }

framework::DocumentClasses loadedOnUseArticleClasses(SchemeNameSource schemeNames, ArticleDocumentLinks links) {
  auto onUse = std::make_shared<ClassesOnUse>(ClassesOnUse{std::move(schemeNames), std::move(links), {}});
  // The template makes the document first, then its frame and view.
  return {[onUse]() -> framework::Document* {
            return onUse->load() ? onUse->classes.createDocument() : new UnloadableDocument;
          },
          [onUse]() -> framework::ChildFrame* {
            return onUse->classes.isComplete() ? onUse->classes.createFrame() : new framework::ChildFrame;
          },
          [onUse]() -> framework::View* {
            return onUse->classes.isComplete() ? onUse->classes.createView() : new framework::View;
          }};
}

}  // namespace articles
