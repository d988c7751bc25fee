#include "articles/RtfWriter.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <vector>

namespace articles {
namespace {

// Index of `value` in `table`, appended when new.
template <class T>
std::size_t indexIn(std::vector<T>& table, const T& value) {
  const auto found = std::find(table.begin(), table.end(), value);
  if (found != table.end()) return static_cast<std::size_t>(found - table.begin());
  table.push_back(value);
  return table.size() - 1;
}

// Decodes one UTF-8 sequence at `pos`; an invalid byte gives U+FFFD and moves on by one.
char32_t nextCodePoint(const std::string& text, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || pos + length > text.size()) {
    ++pos;
    return 0xFFFD;
  }
  char32_t value = length == 1 ? lead : lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    if ((byte(pos + i) & 0xC0) != 0x80) {
      ++pos;
      return 0xFFFD;
    }
    value = (value << 6) | (byte(pos + i) & 0x3F);
  }
  pos += length;
  return value;
}

void writeUnicodeUnit(std::ostream& out, unsigned unit) {
  // RTF numbers are signed 16-bit.
  out << "\\u" << static_cast<int>(static_cast<std::int16_t>(unit)) << '?';
}

// A font name ends at the first ';' of its entry, so a ';' inside the name is written
// as a hex escape, which a reader takes for the character itself.
enum class TextPlace { Body, FontName };

void writeText(std::ostream& out, const std::string& text, TextPlace place = TextPlace::Body) {
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t c = nextCodePoint(text, pos);
    if (c == ';' && place == TextPlace::FontName) {
      out << "\\'3b";
      continue;
    }
    switch (c) {
      case '\\':
        out << "\\\\";
        break;
      case '{':
        out << "\\{";
        break;
      case '}':
        out << "\\}";
        break;
      case '\t':
        out << "\\tab ";
        break;
      case '\n':
        out << "\\line ";
        break;
      default:
        if (c >= 0x20 && c < 0x80) {
          out << static_cast<char>(c);
        } else if (c < 0x20) {
          // Other control characters are not text RTF can carry.
        } else if (c < 0x10000) {
          writeUnicodeUnit(out, static_cast<unsigned>(c));
        } else {
          const char32_t v = c - 0x10000;
          writeUnicodeUnit(out, 0xD800 + static_cast<unsigned>(v >> 10));
          writeUnicodeUnit(out, 0xDC00 + static_cast<unsigned>(v & 0x3FF));
        }
    }
  }
}

const char* alignmentWord(RtfAlignment alignment) {
  switch (alignment) {
    case RtfAlignment::Center:
      return "\\qc";
    case RtfAlignment::Right:
      return "\\qr";
    case RtfAlignment::Justify:
      return "\\qj";
    default:
      return "\\ql";
  }
}

struct Tables {
  std::vector<std::string> fonts{""};  // index 0: the default font
  std::vector<std::uint32_t> colors;   // written after the automatic entry, from index 1
};

void writeRun(std::ostream& out, const RtfRun& run, Tables& tables) {
  out << "{\\f" << indexIn(tables.fonts, run.font);
  if (run.pointSize > 0) out << "\\fs" << run.pointSize * 2;
  if (run.bold) out << "\\b";
  if (run.italic) out << "\\i";
  if (run.underline) out << "\\ul";
  if (run.color) out << "\\cf" << indexIn(tables.colors, *run.color) + 1;
  out << ' ';
  writeText(out, run.text);
  out << '}';
}

void writeFontTable(std::ostream& out, const std::vector<std::string>& fonts) {
  out << "{\\fonttbl";
  for (std::size_t i = 0; i < fonts.size(); ++i) {
    out << "{\\f" << i << "\\fnil\\fcharset0 ";
    writeText(out, fonts[i], TextPlace::FontName);
    out << ";}";
  }
  out << '}';
}

void writeColorTable(std::ostream& out, const std::vector<std::uint32_t>& colors) {
  out << "{\\colortbl;";
  for (std::uint32_t color : colors) {
    out << "\\red" << ((color >> 16) & 0xFF) << "\\green" << ((color >> 8) & 0xFF) << "\\blue" << (color & 0xFF) << ';';
  }
  out << '}';
}

}  // namespace

std::string writeRtf(const RtfDocument& document) {
  // The body comes first so that it fills the tables the header lists.
  Tables tables;
  std::ostringstream body;
  for (std::size_t i = 0; i < document.paragraphs.size(); ++i) {
    const RtfParagraph& paragraph = document.paragraphs[i];
    body << "\\pard" << alignmentWord(paragraph.alignment) << ' ';
    for (const RtfRun& run : paragraph.runs) writeRun(body, run, tables);
    if (i + 1 < document.paragraphs.size()) body << "\\par\n";
  }
  std::ostringstream out;
  out << "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1";
  writeFontTable(out, tables.fonts);
  writeColorTable(out, tables.colors);
  out << '\n' << body.str() << "}\n";
  return out.str();
}

bool writeRtf(const RtfDocument& document, std::ostream& out) {
  const std::string text = writeRtf(document);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.flush();
  return static_cast<bool>(out);
}

}  // namespace articles
