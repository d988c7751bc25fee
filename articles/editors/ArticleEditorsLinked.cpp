// A program that links the article editors (the tests) uses them in place of the module.
// The linker would drop this unreferenced object from the static library, so
// qv_articles_editors asks every program linking it to keep this symbol.

#include "articles/widgets/ArticleEditors.h"

extern "C" {
extern const bool qvArticleEditorsLinked;
const bool qvArticleEditorsLinked = (articles::useLinkedArticleEditors(&articles::articleEditorsEntries()), true);
}
