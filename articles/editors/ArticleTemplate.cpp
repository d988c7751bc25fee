/*
 * Packs the article document, frame and view into factories that own the links and scheme-name
 * source, handing them to each document or view made.
 */
#include "articles/editors/ArticleTemplate.h"

#include "articles/editors/CArticleFrame.h"

namespace articles {

framework::DocumentClasses articleDocumentClasses(CArticleView::SchemeNameSource schemeNames,
                                                  CArticleDoc::Links links) {
  return {[links = std::move(links)] { return new CArticleDoc(links); }, [] { return new CArticleFrame(); },
          [names = std::move(schemeNames)] { return new CArticleView(names); }};
}

}  // namespace articles
