/*
 * Turns RTF text into paragraphs of equally formatted runs, in one pass and without building a
 * tree. A stack of group states carries formatting and the current destination: an opening brace
 * copies the top state, a closing brace drops it. Control words change the top state or the
 * tables, and characters go to the text, a font name or the colour table, as the destination says.
 * Font and colour numbers are resolved when text is added, so the tables must come before the text
 * that uses them. Input that does not start as RTF, nests too deeply or ends before its outer
 * group closes gives no document.
 */
#include "articles/RtfReader.h"

#include "platform/Utf8.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace articles {
namespace {

// Deeper nesting than any real document has: refused rather than grown without end.
constexpr std::size_t kMaxDepth = 4096;
// Longer than any real font name; the rest of a longer one is dropped, so that every run
// that copies a name copies a bounded amount.
constexpr std::size_t kMaxFontNameBytes = 256;

// Where the characters of a group go. Inner groups inherit it, so everything nested in a skipped
// group is skipped too.
enum class Destination { Text, FontTable, ColorTable, Skip };

struct GroupState {
  Destination destination = Destination::Text;
  int font = -1;
  int halfPoints = 0;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  int color = 0;
  int unicodeSkip = 1;
};

// What decides a run's format, without the names and colours it refers to: comparing it
// costs the same however long the font names are. `tables` counts the changes of the
// font and colour tables, which can change what the same numbers stand for.
struct FormatKey {
  int font = -1;
  int halfPoints = 0;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  int color = 0;
  unsigned tables = 0;

  bool operator==(const FormatKey& other) const {
    return font == other.font && halfPoints == other.halfPoints && bold == other.bold && italic == other.italic &&
           underline == other.underline && color == other.color && tables == other.tables;
  }
};

// Groups whose content is not body text. The caller asks only about the first word of a group, as
// the same word elsewhere does not open a destination.
bool isSkippedDestination(const std::string& word) {
  static const std::array<const char*, 30> words = {"stylesheet",
                                                    "info",
                                                    "pict",
                                                    "object",
                                                    "header",
                                                    "headerl",
                                                    "headerr",
                                                    "headerf",
                                                    "footer",
                                                    "footerl",
                                                    "footerr",
                                                    "footerf",
                                                    "fldinst",
                                                    "themedata",
                                                    "datastore",
                                                    "listtable",
                                                    "listoverridetable",
                                                    "rsidtbl",
                                                    "xmlnstbl",
                                                    "generator",
                                                    "filetbl",
                                                    "revtbl",
                                                    "pgdsctbl",
                                                    "footnote",
                                                    "annotation",
                                                    "latentstyles",
                                                    "colorschememapping",
                                                    "falt",
                                                    "nonshppict",
                                                    "bkmkstart"};
  return std::any_of(words.begin(), words.end(), [&](const char* w) { return word == w; });
}

// Windows-1252, the code page RTF's 8-bit characters are written in here: 0x80-0x9F
// differ from Latin-1.
char32_t fromCodePage1252(unsigned char byte) {
  // Positions without a character hold 0xFFFD, the replacement character. Byte 0x80 reads entry 0
  // and gives 0x20AC.
  static const std::array<char16_t, 32> high = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                                0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
  if (byte >= 0x80 && byte < 0xA0) return high[byte - 0x80];
  return byte;
}

// Zero means the word names no character; no entry has that value, so callers can test the result
// directly.
char32_t namedCharacter(const std::string& word) {
  static const std::map<std::string, char32_t> names = {
      {"tab", U'\t'},        {"line", U'\n'},     {"emdash", 0x2014}, {"endash", 0x2013},
      {"bullet", 0x2022},    {"lquote", 0x2018},  {"rquote", 0x2019}, {"ldblquote", 0x201C},
      {"rdblquote", 0x201D}, {"emspace", 0x2003}, {"enspace", 0x2002}};
  const auto found = names.find(word);
  return found == names.end() ? 0 : found->second;
}

// Reads one text once: run() moves the document out at the end. The parser only views the text,
// which must outlive it.
class Parser {
 public:
  explicit Parser(std::string_view rtf) : m_rtf(rtf) {}

  std::optional<RtfDocument> run() {
    std::size_t start = 0;
    while (start < m_rtf.size() && std::isspace(static_cast<unsigned char>(m_rtf[start]))) ++start;
    // The version number after the word is not looked at. A text shorter than five characters
    // gives a shorter piece and is refused as well.
    if (m_rtf.substr(start, 5) != "{\\rtf") return std::nullopt;
    m_pos = start;
    // Stops at the brace that closes the outer group; whatever follows it is ignored.
    while (m_pos < m_rtf.size() && !m_closed) {
      if (!step()) return std::nullopt;
    }
    if (!m_closed) return std::nullopt;
    // What follows the last break becomes the final paragraph even when empty, so a document has
    // at least one.
    m_document.paragraphs.push_back(std::move(m_paragraph));
    return std::move(m_document);
  }

 private:
  bool step() {
    const char c = m_rtf[m_pos++];
    switch (c) {
      case '{':
        return openGroup();
      case '}':
        return closeGroup();
      case '\\':
        controlSequence();
        return true;
      // Bare line breaks in the file are only layout. They leave m_groupStart alone, so a control
      // word on the next line still counts as the group's first.
      case '\r':
      case '\n':
        return true;
      default:
        character(fromCodePage1252(static_cast<unsigned char>(c)));
        return true;
    }
  }

  bool openGroup() {
    if (m_groups.size() >= kMaxDepth) return false;
    // The first group starts from the defaults, each later one from a copy of the group around it.
    m_groups.push_back(m_groups.empty() ? GroupState{} : m_groups.back());
    m_groupStart = true;
    return true;
  }

  bool closeGroup() {
    if (m_groups.empty()) return false;
    // Covers a last entry without its ';'. An entry already ended has left the number at -1, so
    // finishing again stores nothing. Only the closing group's own destination counts: a skipped
    // group inside an entry does not end it.
    if (state().destination == Destination::FontTable) finishFontEntry();
    m_groups.pop_back();
    m_groupStart = false;
    m_pendingSkip = 0;
    if (m_groups.empty()) m_closed = true;
    return true;
  }

  // There is a state to return throughout parsing: run() begins at an opening brace and stops as
  // soon as the last group closes.
  GroupState& state() { return m_groups.back(); }

  void controlSequence() {
    if (m_pos >= m_rtf.size()) return;
    const char c = m_rtf[m_pos];
    if (std::isalpha(static_cast<unsigned char>(c))) {
      controlWord();
      return;
    }
    ++m_pos;
    // Remembered before it is cleared, because the '*' mark below has a meaning only as the first
    // thing in a group.
    const bool atGroupStart = m_groupStart;
    m_groupStart = false;
    switch (c) {
      case '*':
        // Marks a destination that a reader may ignore, and this one ignores them without looking
        // at the word that follows.
        if (atGroupStart) state().destination = Destination::Skip;
        break;
      case '\'':
        hexCharacter();
        break;
      case '~':
        character(0x00A0);
        break;
      case '_':
        character(U'-');
        break;
      // A backslash before a line break is another way to write \par.
      case '\r':
      case '\n':
        paragraphBreak();
        break;
      case '\\':
      case '{':
      case '}':
        character(static_cast<unsigned char>(c));
        break;
      default:
        break;  // optional hyphen and other symbols show nothing
    }
  }

  // Reads the two digits of an escape such as \'e9, which gives 233 and so an accented e.
  void hexCharacter() {
    if (m_pos + 2 > m_rtf.size()) return;
    const std::string digits(m_rtf.substr(m_pos, 2));
    m_pos += 2;
    char* end = nullptr;
    const long value = std::strtol(digits.c_str(), &end, 16);
    // The end pointer falls short when the second character is no hexadecimal digit, as in "4g";
    // such an escape adds nothing.
    if (end != digits.c_str() + 2) return;
    character(fromCodePage1252(static_cast<unsigned char>(value)), Escaped::Yes);
  }

  // Splits a control word into letters, an optional signed number and one optional space: "\fs24 "
  // gives "fs" and 24.
  void controlWord() {
    const std::size_t start = m_pos;
    while (m_pos < m_rtf.size() && std::isalpha(static_cast<unsigned char>(m_rtf[m_pos]))) ++m_pos;
    const std::string word(m_rtf.substr(start, m_pos - start));
    std::optional<long> parameter;
    const std::size_t numberStart = m_pos;
    if (m_pos < m_rtf.size() && m_rtf[m_pos] == '-') ++m_pos;
    while (m_pos < m_rtf.size() && std::isdigit(static_cast<unsigned char>(m_rtf[m_pos])) && m_pos - numberStart < 10)
      ++m_pos;
    if (m_pos > numberStart && std::isdigit(static_cast<unsigned char>(m_rtf[m_pos - 1])))
      parameter = std::stol(std::string(m_rtf.substr(numberStart, m_pos - numberStart)));
    else
      m_pos = numberStart;
    // One space belongs to the control word as its delimiter; a second one is text.
    if (m_pos < m_rtf.size() && m_rtf[m_pos] == ' ') ++m_pos;
    const bool atGroupStart = m_groupStart;
    m_groupStart = false;
    if (atGroupStart && isSkippedDestination(word)) {
      state().destination = Destination::Skip;
      return;
    }
    // Words in a skipped group change nothing, but step() still counts its braces, so the right
    // one ends it.
    if (state().destination == Destination::Skip) return;
    apply(word, parameter);
  }

  // Sorts a word by the current destination. The words tested first work in the tables as well as
  // in the text; the rest mean different things in each.
  void apply(const std::string& word, std::optional<long> parameter) {
    GroupState& s = state();
    // A missing number counts as 1, so \b turns bold on just as \b1 does, while \b0 turns it off.
    const int value = static_cast<int>(parameter.value_or(1));
    // Unicode characters count in the font table too: non-ASCII font names are written so.
    if (word == "uc") {
      s.unicodeSkip = std::max(0, value);
    } else if (word == "u" && parameter) {
      // RTF writes units above 32767 as negative numbers: -3913 + 65536 gives 61623, which is
      // 0xF0B7.
      unicodeUnit(static_cast<char16_t>(*parameter < 0 ? *parameter + 65536 : *parameter));
      // Set after the unit is added; the next unicodeSkip characters are the fallback for readers
      // without Unicode.
      m_pendingSkip = s.unicodeSkip;
    } else if (word == "fonttbl") {
      s.destination = Destination::FontTable;
    } else if (word == "colortbl") {
      s.destination = Destination::ColorTable;
      // A new table replaces the former one, so its indexes start again at 0.
      m_colors.clear();
      ++m_tableChanges;
    } else if (s.destination == Destination::FontTable) {
      // In the table \f names the entry being read, not the font of the text. Other words there,
      // such as a character set, are passed over.
      if (word == "f") m_fontNumber = value;
    } else if (s.destination == Destination::ColorTable) {
      if (word == "red") m_red = value;
      if (word == "green") m_green = value;
      if (word == "blue") m_blue = value;
    } else {
      applyFormatting(word, parameter, value);
    }
  }

  void applyFormatting(const std::string& word, std::optional<long> parameter, int value) {
    GroupState& s = state();
    if (word == "deff") {
      m_defaultFont = value;
    } else if (word == "f") {
      s.font = value;
    } else if (word == "fs") {
      // Kept in half points, as RTF gives them: 24 means 12 points.
      s.halfPoints = std::max(0, value);
    } else if (word == "b") {
      s.bold = value != 0;
    } else if (word == "i") {
      s.italic = value != 0;
    } else if (word == "ul") {
      s.underline = value != 0;
    } else if (word == "ulnone") {
      s.underline = false;
    } else if (word == "cf") {
      s.color = value;
    } else if (word == "plain") {
      // Resets the character format only; the destination and the fallback count belong to reading
      // and stay.
      s = GroupState{s.destination, -1, 0, false, false, false, 0, s.unicodeSkip};
    } else if (word == "pard") {
      // Alignment is held by the paragraph, not the group, so a closing brace does not bring the
      // former one back.
      m_paragraph.alignment = RtfAlignment::Left;
    } else if (word == "ql" || word == "qc" || word == "qr" || word == "qj") {
      m_paragraph.alignment = word == "qc"   ? RtfAlignment::Center
                              : word == "qr" ? RtfAlignment::Right
                              : word == "qj" ? RtfAlignment::Justify
                                             : RtfAlignment::Left;
    } else if (word == "par" || word == "page" || word == "sect") {
      paragraphBreak();
    } else if (char32_t named = namedCharacter(word)) {
      character(named);
    }
  }

  void unicodeUnit(char16_t unit) {
    if (unit >= 0xD800 && unit < 0xDC00) {
      // Held until the next unit; fallback characters between the two halves are dropped and do
      // not disturb it.
      m_highSurrogate = unit;
      return;
    }
    if (unit >= 0xDC00 && unit < 0xE000 && m_highSurrogate) {
      const char32_t c = 0x10000 + ((static_cast<char32_t>(m_highSurrogate) - 0xD800) << 10) + (unit - 0xDC00);
      m_highSurrogate = 0;
      appendText(c);
      return;
    }
    m_highSurrogate = 0;
    appendText(unit >= 0xD800 && unit < 0xE000 ? 0xFFFD : unit);
  }

  // A character written as an escape is data: in the font table it belongs to the name
  // even where the plain character would end the entry (a ';').
  enum class Escaped { No, Yes };

  // A character of the text: the replacement characters after \uN are dropped.
  void character(char32_t c, Escaped escaped = Escaped::No) {
    m_groupStart = false;
    if (m_pendingSkip > 0) {
      --m_pendingSkip;
      return;
    }
    switch (state().destination) {
      case Destination::Text:
        appendText(c);
        break;
      case Destination::FontTable:
        if (escaped == Escaped::Yes)
          appendToFontName(c);
        else
          fontTableCharacter(c);
        break;
      case Destination::ColorTable:
        colorTableCharacter(c);
        break;
      case Destination::Skip:
        break;
    }
  }

  void appendText(char32_t c) {
    // Checked here as well, because unicodeUnit calls this directly, without going through
    // character().
    if (state().destination != Destination::Text) {
      if (state().destination == Destination::FontTable) appendToFontName(c);
      return;
    }
    platform::appendUtf8(runForCurrentFormat().text, c);
  }

  // The paragraph's last run when it has the current format, else a new one. The format
  // is built (font name copied) only when its key changed since the last character.
  RtfRun& runForCurrentFormat() {
    const FormatKey key = currentKey();
    // Right after a paragraph break the old key may still match, but there is no run to extend,
    // hence the test for empty runs.
    if (m_paragraph.runs.empty() || !(key == m_lastRunKey)) {
      RtfRun format = currentFormat(key);
      // Different keys can mean the same format: sizes 24 and 25 both become 12 points. The last
      // run then goes on instead of being split.
      if (m_paragraph.runs.empty() || !m_paragraph.runs.back().sameFormat(format))
        m_paragraph.runs.push_back(std::move(format));
      m_lastRunKey = key;
    }
    return m_paragraph.runs.back();
  }

  FormatKey currentKey() const {
    const GroupState& s = m_groups.back();
    // The default font is filled in here, so text with no font and text naming the default share a
    // key.
    return {s.font >= 0 ? s.font : m_defaultFont, s.halfPoints, s.bold, s.italic, s.underline, s.color, m_tableChanges};
  }

  RtfRun currentFormat(const FormatKey& key) const {
    RtfRun run;
    // A number missing from the table leaves the name empty, which stands for the default font.
    const auto font = m_fonts.find(key.font);
    if (font != m_fonts.end()) run.font = font->second;
    run.pointSize = key.halfPoints / 2;
    run.bold = key.bold;
    run.italic = key.italic;
    run.underline = key.underline;
    // Index 0 is the automatic colour and gives none, as does an index past the table. After
    // "\colortbl;\red255\green128\blue0;" the table holds 0 and 0xFF8000, so \cf1 gives 0xFF8000.
    if (key.color > 0 && static_cast<std::size_t>(key.color) < m_colors.size()) run.color = m_colors[key.color];
    return run;
  }

  void fontTableCharacter(char32_t c) {
    if (c == U';') {
      finishFontEntry();
      return;
    }
    appendToFontName(c);
  }

  void appendToFontName(char32_t c) {
    if (m_fontName.size() < kMaxFontNameBytes) platform::appendUtf8(m_fontName, c);
  }

  // Stores the collected name under its number and makes ready for the next entry. The change
  // count makes the next character look its font up again.
  void finishFontEntry() {
    if (m_fontNumber >= 0) {
      std::string name = m_fontName;
      while (!name.empty() && name.front() == ' ') name.erase(name.begin());
      m_fonts[m_fontNumber] = name;
      ++m_tableChanges;
    }
    m_fontNumber = -1;
    m_fontName.clear();
  }

  void colorTableCharacter(char32_t c) {
    // Only the ';' matters here: it ends an entry whose parts were set by the control words before
    // it.
    if (c != U';') return;
    // The first entry, empty, stands for the automatic colour.
    const bool empty = m_red < 0 && m_green < 0 && m_blue < 0;
    // A part never given is still -1 and becomes 0, so \red255 alone makes 0xFF0000.
    const auto part = [](int v) { return static_cast<std::uint32_t>(std::clamp(v, 0, 255)); };
    m_colors.push_back(empty ? 0 : (part(m_red) << 16) | (part(m_green) << 8) | part(m_blue));
    ++m_tableChanges;
    // Back to "not given", so that the next entry takes no part from this one.
    m_red = m_green = m_blue = -1;
  }

  void paragraphBreak() {
    if (state().destination != Destination::Text) return;
    // Saved before the paragraph is moved away: the next one keeps the alignment until a \pard or
    // another alignment word.
    const RtfAlignment alignment = m_paragraph.alignment;
    m_document.paragraphs.push_back(std::move(m_paragraph));
    m_paragraph = RtfParagraph{};
    m_paragraph.alignment = alignment;
  }

  std::string_view m_rtf;
  std::size_t m_pos = 0;
  bool m_closed = false;
  // True from an opening brace to the first control word, symbol or character after it.
  bool m_groupStart = false;
  // How many fallback characters are still to be dropped.
  int m_pendingSkip = 0;
  char16_t m_highSurrogate = 0;
  std::vector<GroupState> m_groups;

  int m_defaultFont = 0;
  std::map<int, std::string> m_fonts;
  // The font table entry being read, or -1 between entries.
  int m_fontNumber = -1;
  std::string m_fontName;
  std::vector<std::uint32_t> m_colors;
  int m_red = -1, m_green = -1, m_blue = -1;
  unsigned m_tableChanges = 0;
  FormatKey m_lastRunKey;  // the key of the paragraph's last run, while it has runs

  RtfDocument m_document;
  RtfParagraph m_paragraph;
};

}  // namespace

std::optional<RtfDocument> readRtf(std::string_view rtf) { return Parser(rtf).run(); }

std::optional<RtfDocument> readRtf(std::istream& in) {
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Only a read error is refused here; an empty stream reaches the parser, which rejects it for
  // its missing start.
  if (in.bad()) return std::nullopt;
  return readRtf(text);
}

}  // namespace articles
