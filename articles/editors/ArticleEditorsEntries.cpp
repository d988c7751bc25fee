// The editors' table of entry points, the same for the module and for a program that
// links the editors.

#include "articles/editors/ArticleTemplate.h"
#include "articles/widgets/ArticleEditors.h"

namespace articles {

namespace {

const ArticleEditors kEntries{kArticleEditorsVersion, articleDocumentClasses};

}  // namespace

const ArticleEditors& articleEditorsEntries() { return kEntries; }

}  // namespace articles
