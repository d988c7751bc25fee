/*
 * Bundles the factories for an article's document, frame and view; the view factory keeps the
 * scheme name source and passes it to each view.
 */
#include "articles/widgets/ArticleTemplate.h"

#include "articles/widgets/CArticleDoc.h"
#include "articles/widgets/CArticleFrame.h"

namespace articles {

framework::DocumentClasses articleDocumentClasses(CArticleView::SchemeNameSource schemeNames) {
  return {[] { return new CArticleDoc(); }, [] { return new CArticleFrame(); },
          [names = std::move(schemeNames)] { return new CArticleView(names); }};
}

}  // namespace articles
