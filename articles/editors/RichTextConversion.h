#pragma once
// Converts between the rich-text editor's document and the RTF data model: the text with
// its font, size, bold, italic, underline and colour, and each paragraph's alignment.

#include "articles/RtfDocument.h"

class QTextDocument;

namespace articles {

RtfDocument toRtfDocument(const QTextDocument& document);
// Replaces the document's content.
void fillTextDocument(QTextDocument& document, const RtfDocument& rtf);

}  // namespace articles
