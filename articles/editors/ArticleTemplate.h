#pragma once
// The article document kind (res::IDR_ARTICLE_TYPE): the article document, its frame and its
// tabbed view. The application registers it with these classes.

#include "articles/editors/CArticleDoc.h"
#include "articles/editors/CArticleView.h"
#include "framework/DocumentTemplate.h"

namespace articles {

// The classes of the article template; `schemeNames` gives the languages the code
// editor offers (the scheme names found at start-up), asked when a window opens; every
// document is handed `links`.
framework::DocumentClasses articleDocumentClasses(CArticleView::SchemeNameSource schemeNames, CArticleDoc::Links links);

}  // namespace articles
