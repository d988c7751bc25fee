/*
 * Supplies the factories for an article's document, frame and view; the view's factory keeps the
 * scheme-name source for every view it makes.
 */
#include "articles/ArticleTemplate.h"

#include "articles/CArticleDoc.h"
#include "articles/CArticleFrame.h"

namespace articles {

framework::DocumentClasses articleDocumentClasses(CArticleView::SchemeNameSource schemeNames) {
  return {[] { return new CArticleDoc(); }, [] { return new CArticleFrame(); },
          [names = std::move(schemeNames)] { return new CArticleView(names); }};
}

}  // namespace articles
