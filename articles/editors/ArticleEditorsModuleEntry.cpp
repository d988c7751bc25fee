// The symbol the article editors' module is found by (articles::kArticleEditorsEntry) once
// the program has loaded it.

#include "articles/widgets/ArticleEditors.h"

extern "C" __attribute__((visibility("default"))) const articles::ArticleEditors* qvArticleEditors() {
  return &articles::articleEditorsEntries();
}
