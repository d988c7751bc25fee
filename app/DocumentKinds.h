#pragma once
// The document, frame and view classes of each template.

#include "framework/DocumentTemplate.h"

namespace panes {
class OpenDatabase;
}

namespace app {

// Classes of the start page (res::IDR_QUIREVAULT_TYPE), the RFC reader
// (res::IDR_RFC_READER_TYPE) and the article editor (res::IDR_ARTICLE_TYPE).
// A kind whose classes are not part of the program gives incomplete classes. Article
// documents load and store through `articleDatabase`; their classes come from the article
// editors' module, loaded when the first article opens.
framework::DocumentClasses startPageClasses();
framework::DocumentClasses rfcReaderClasses();
framework::DocumentClasses articleClasses(const panes::OpenDatabase& articleDatabase);

}  // namespace app
