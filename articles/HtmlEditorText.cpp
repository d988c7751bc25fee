/*
 * Prepares editor HTML for storage and writes colours as text, both without any widget.
 */
#include "articles/HtmlEditorText.h"

#include <cstdio>

namespace articles {

std::string_view htmlToStore(std::string_view html) {
  const std::size_t firstMarkup = html.find('<');
  if (firstMarkup == std::string_view::npos) return html;
  // A lone '<' at the very end compares as unequal and keeps the text whole.
  if (html.compare(firstMarkup, 2, "<!") != 0) return html;
  return html.substr(firstMarkup);
}

std::string foreColorText(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  // Seven characters and the closing zero.
  char text[8];
  std::snprintf(text, sizeof text, "#%2.2X%2.2X%2.2X", red, green, blue);
  return text;
}

}  // namespace articles
