#pragma once
// The article editors as the program reaches them: one table of entry points. The article
// document, frame and view with their HTML, code (QScintilla) and rich-text editors are a
// module beside the program, loaded when the first article document is made, so that a
// start-up that opens no article never loads them. A program that links the editors itself
// (qv_articles_editors) uses those instead of the module.
//
// The module uses the program's instances of everything shared (the document manager, the
// message service, the open database): the program exports its symbols, and the module's
// references to them bind to the program's.

#include "framework/DocumentTemplate.h"

#include <functional>
#include <string>
#include <vector>

namespace framework {
class Document;
}
namespace panes {
class OpenDatabase;
}

namespace articles {

// What every article document is handed when it is made.
struct ArticleDocumentLinks {
  // The article database content is loaded from and stored to; null: none.
  const panes::OpenDatabase* database = nullptr;
  // Told when a document closes; may be empty.
  std::function<void(framework::Document* document)> closing;
  // Told when a save found the article deleted by another program, so the tree shown no
  // longer matches the database; may be empty. Called while the save's command runs.
  std::function<void()> articleGone;
};

// The scheme names the code editor offers as languages, asked when a window opens.
using SchemeNameSource = std::function<std::vector<std::string>()>;

// The module's file name beside the program, and the C function it exports that gives its
// table (const ArticleEditors* (*)()).
inline constexpr char kArticleEditorsModuleName[] = "libqvarticleeditors.so";
inline constexpr char kArticleEditorsEntry[] = "qvArticleEditors";
// Raised whenever the table below changes: a module of another version is refused.
inline constexpr int kArticleEditorsVersion = 2;

struct ArticleEditors {
  int version;
  // The classes of the article template (res::IDR_ARTICLE_TYPE).
  framework::DocumentClasses (*documentClasses)(SchemeNameSource schemeNames, ArticleDocumentLinks links);
};

// The editors' own table; defined by the editors' code (module or linked).
const ArticleEditors& articleEditorsEntries();

// The linked editors if the program has them, else the module's, loaded once. Null, with
// the reason in `error`, when the module is missing, does not load or is of another
// version; a later call tries again.
const ArticleEditors* articleEditors(std::string& error);

// Makes articleEditors give `editors` without loading anything; run by a program that links
// the editors, before main.
void useLinkedArticleEditors(const ArticleEditors* editors);

// The article template's classes for the program: the editors are loaded when the first
// article document is made. When they cannot be, the user is told why and the article
// fails to open as a document that cannot be loaded does: no window stays.
framework::DocumentClasses loadedOnUseArticleClasses(SchemeNameSource schemeNames, ArticleDocumentLinks links);

}  // namespace articles
