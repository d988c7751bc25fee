#pragma once
// What the rich-text editor shows, as plain data that the RTF reader fills and the RTF
// writer reads: paragraphs with an alignment, made of runs of equally formatted text.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace articles {

enum class RtfAlignment { Left, Center, Right, Justify };

struct RtfRun {
  std::string text;   // UTF-8; '\t' a tab, '\n' a line break inside the paragraph
  std::string font;   // family name, empty for the document's default
  int pointSize = 0;  // 0 for the default size
  bool bold = false;
  bool italic = false;
  bool underline = false;
  std::optional<std::uint32_t> color;  // 0xRRGGBB; none for the automatic colour

  bool sameFormat(const RtfRun& other) const {
    return font == other.font && pointSize == other.pointSize && bold == other.bold && italic == other.italic &&
           underline == other.underline && color == other.color;
  }
  bool operator==(const RtfRun& other) const { return text == other.text && sameFormat(other); }
};

struct RtfParagraph {
  RtfAlignment alignment = RtfAlignment::Left;
  std::vector<RtfRun> runs;

  bool operator==(const RtfParagraph& other) const { return alignment == other.alignment && runs == other.runs; }
};

struct RtfDocument {
  std::vector<RtfParagraph> paragraphs;

  bool operator==(const RtfDocument& other) const { return paragraphs == other.paragraphs; }
};

}  // namespace articles
