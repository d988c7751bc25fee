// The code editor window on a real QScintilla widget: what the component holds after an
// empty, a full, a missing or a malformed settings file; settings that never touch the
// text; margin widths; fold toggling from the margin; whole-text saves; the context menu
// handed to the parent; and every shipped scheme file colouring a sample.

#include "articles/editors/CScintillaWnd.h"

#include "platform/ProgramPaths.h"
#include "tests/articles/ScintillaTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QtTest/QTest>

#include <iterator>
#include <set>
#include <string>
#include <vector>

using articles_test::propertyFile;
using articles_test::writeFile;
using Sci = QsciScintillaBase;

namespace {

// A parent window that notes the context-menu events that reach it.
class RecordingParent : public QWidget {
 public:
  int contextMenus = 0;

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override {
    // Accepting the event ends its journey here; an ignored one would be passed on to any further
    // parent.
    ++contextMenus;
    event->accept();
  }
};

// The text goes over as a NUL-terminated string, so content with an embedded zero byte would be
// cut short. Such text has to go through SCI_APPENDTEXT with an explicit length.
void setText(CScintillaWnd& wnd, const std::string& text) { wnd.SendText(Sci::SCI_SETTEXT, 0, text.c_str()); }

// Gives the pixel width of the digits in the line-number style as it stands at the moment of the
// call. Measure after LoadSettings, since a settings file can change that style's font.
long textWidth(CScintillaWnd& wnd, const std::string& digits) {
  return static_cast<long>(wnd.SendText(Sci::SCI_TEXTWIDTH, Sci::STYLE_LINENUMBER, digits.c_str()));
}

// Settings that show folding, numbered lines and a UTF-8 editor.
const std::vector<std::pair<std::string, std::string>> kFoldingSettings = {
    {"code.page", "65001"},   {"margin.0.type", "1"},         {"margin.0.visible", "true"},
    {"margin.0.width", "30"}, {"margin.2.type", "0"},         {"margin.2.visible", "true"},
    {"margin.2.width", "14"}, {"margin.2.mask", "-33554432"}, {"margin.2.sensitive", "true"},
    {"fold.fold", "1"},       {"fold.style", "plus"},         {"tab.width", "4"},
    {"scroll.width", "1"},    {"caret.width", "2"},
};

// The language is both the name given to LoadScheme and the stem of a scheme file. Each token is
// located by its first occurrence in the sample, so it must not turn up earlier inside another
// word.
struct SchemeSample {
  const char* language;
  const char* sample;
  std::vector<const char*> coloured;  // tokens whose first character must not look like plain text
};

// The languages here must equal the shipped scheme files exactly, so adding or removing a scheme
// file means changing this table too. In C, "int" works as a token because "int main" comes before
// "printf".
const std::vector<SchemeSample> kSchemeSamples = {
    {"C",
     "#include <stdio.h>\n/* block */\nint main(void) { // line\n  return printf(\"str %d\", 42);\n}\n",
     {"#include", "/* block */", "int", "// line", "\"str", "42"}},
    {"C++",
     "// note\nclass Foo { public: int x = 0x1F; };\nauto s = \"text\";\n",
     {"// note", "class", "public", "int", "0x1F", "\"text\""}},
    {"C#",
     "using System;\n/* c */ public class A { string s = @\"v\"; int n = 7; }\n",
     {"using", "/* c */", "public", "string", "@\"v\"", "7"}},
    {"Java", "// c\npublic class A { String s = \"v\"; int n = 7; }\n", {"// c", "public", "\"v\"", "7"}},
    {"JavaScript", "// c\nconst re = /ab+c/; let s = 'v'; var n = 3.5;\n", {"// c", "const", "/ab+c/", "'v'", "3.5"}},
    {"Python", "# c\ndef f():\n    return \"v\" + 42\n", {"# c", "def", "return", "\"v\"", "42"}},
    {"HTML", "<!-- c -->\n<p class=\"x\">text &amp; more</p>\n", {"<!-- c -->", "<p", "class", "\"x\"", "&amp;"}},
    {"XML",
     "<?xml version=\"1.0\"?>\n<!-- c -->\n<root attr=\"v\">t</root>\n",
     {"<?xml", "<!-- c -->", "<root", "attr", "\"v\""}},
    {"CSS",
     "/* c */\nbody { color: red; margin: 10px; }\n.x { content: \"s\"; }\n",
     {"/* c */", "body", "color", "10px", "\"s\""}},
    {"SQL", "-- c\nSELECT name FROM t WHERE id = 42 AND s = 'v';\n", {"-- c", "SELECT", "FROM", "42", "'v'"}},
    {"Shell", "# c\nif [ \"$x\" = 'v' ]; then echo 42; fi\n", {"# c", "if", "\"$x\"", "'v'", "echo", "42"}},
    {"Perl", "# c\nmy $x = \"v\"; print 42;\n", {"# c", "my", "$x", "\"v\"", "print", "42"}},
    {"Ruby", "# c\ndef f\n  puts \"v\", 42\nend\n", {"# c", "def", "\"v\"", "42", "end"}},
    {"PHP", "<?php\n// c\nfunction f() { echo \"v\"; return 42; }\n?>\n", {"// c", "function", "echo", "\"v\"", "42"}},
    {"Pascal", "{ c }\nprogram P;\nbegin\n  writeln('v', 42);\nend.\n", {"{ c }", "program", "begin", "'v'", "42"}},
    {"Makefile", "# c\nCC = gcc\nall: main.o\n\t$(CC) -o app main.o\n", {"# c", "all", "$(CC)"}},
    {"Batch", "rem c\n:start\necho %x%\n", {"rem c", ":start", "echo", "%x%"}},
    {"Lua",
     "-- c\nlocal s = \"v\" .. 42\nstring.format(\"%d\", 1)\n",
     {"-- c", "local", "\"v\"", "42", "string.format"}},
};

}  // namespace

// Qt Test runs each private slot as a test of its own. Most tests write a settings file, build a
// window, call LoadSettings and then ask the component itself what it holds, so the checks rest on
// Scintilla's state and not on the wrapper's.
class CScintillaWndTest : public QObject {
  Q_OBJECT

 private:
  std::filesystem::path m_userFolder;

  // Call this before LoadSettings, which is where the tests expect the file to be picked up.
  void writeSettings(const std::vector<std::pair<std::string, std::string>>& elements) {
    writeFile(m_userFolder / "Scintilla.xml", propertyFile(elements));
  }

 private slots:
  // Qt Test calls a slot of this name before every test function. The fallback test writes only
  // config.xml, so it relies on this folder holding no Scintilla.xml left by an earlier test.
  void init() { m_userFolder = articles_test::isolateUserFolder(); }

  // LoadSettings is not called here, so these values come from construction alone. Later tests
  // lean on the 65001 to tell whether a load touched the code page.
  void startsAsAUtf8EditorNamedCode() {
    CScintillaWnd wnd;
    QCOMPARE(wnd.objectName(), QStringLiteral("Code"));
    QCOMPARE(wnd.Send(Sci::SCI_GETCODEPAGE), std::intptr_t{65001});
    QCOMPARE(wnd.SchemeFolder(), platform::programFolder() / "Scheme");  // beside the running program
  }

  // A file that loads but has no keys differs from one that cannot be loaded: here the code page
  // drops from 65001 to 0, while an unloadable file leaves it alone.
  void emptySettingsFileSendsDefaults() {
    writeSettings({});
    CScintillaWnd wnd;
    wnd.LoadSettings();  // reaching the next line shows no message aborted the component
    QCOMPARE(wnd.Send(Sci::SCI_GETCODEPAGE), std::intptr_t{0});
    QCOMPARE(wnd.Send(Sci::SCI_GETMARGINWIDTHN, 1), std::intptr_t{0});
    QCOMPARE(wnd.Send(Sci::SCI_GETMARGINTYPEN, 1), std::intptr_t{Sci::SC_MARGIN_SYMBOL});
    QCOMPARE(wnd.Send(Sci::SCI_GETSCROLLWIDTH), std::intptr_t{2000});  // not sent: 0 would abort
    QCOMPARE(wnd.Send(Sci::SCI_STYLEGETFORE, 0), std::intptr_t{0});
    QCOMPARE(wnd.Send(Sci::SCI_STYLEGETBACK, 0), std::intptr_t{0xFFFFFF});
    QCOMPARE(wnd.Send(Sci::SCI_GETEOLMODE), std::intptr_t{Sci::SC_EOL_CRLF});
    QCOMPARE(wnd.Send(Sci::SCI_MARKERSYMBOLDEFINED, Sci::SC_MARKNUM_FOLDER), std::intptr_t{Sci::SC_MARK_BOXPLUS});
  }

  void fullSettingsFileReachesTheComponent() {
    auto settings = kFoldingSettings;
    // Style 33 is STYLE_LINENUMBER, the one textWidth measures with, so the bold size 9 font set
    // here also decides the expected number margin width at the end of the test.
    settings.insert(settings.end(), {{"style.common.start", "33"},
                                     {"style.common.end", "33"},
                                     {"style.33", "fore:#FF0000,back:#00FF00,bold,size:9"},
                                     {"line.eol.mode", "true"},
                                     {"tab.use", "true"},
                                     {"indent.width", "2"},
                                     {"line.edge.column", "72"},
                                     {"line.wrap.mode", "true"},
                                     {"caret.fore", "#0000FF"},
                                     {"sel.alpha", "100"}});
    writeSettings(settings);
    CScintillaWnd wnd;
    wnd.LoadSettings();
    QCOMPARE(wnd.Send(Sci::SCI_GETCODEPAGE), std::intptr_t{65001});
    QCOMPARE(wnd.Send(Sci::SCI_GETTABWIDTH), std::intptr_t{4});
    QCOMPARE(wnd.Send(Sci::SCI_GETUSETABS), std::intptr_t{1});
    QCOMPARE(wnd.Send(Sci::SCI_GETINDENT), std::intptr_t{2});
    // The key holds a boolean but the mode is a number: "true" arrives as 1, which is SC_EOL_CR,
    // and a missing key gives 0, which is SC_EOL_CRLF.
    QCOMPARE(wnd.Send(Sci::SCI_GETEOLMODE), std::intptr_t{Sci::SC_EOL_CR});
    QCOMPARE(wnd.Send(Sci::SCI_GETEDGECOLUMN), std::intptr_t{72});
    QCOMPARE(wnd.Send(Sci::SCI_GETWRAPMODE), std::intptr_t{1});
    QCOMPARE(wnd.Send(Sci::SCI_GETCARETWIDTH), std::intptr_t{2});
    // Settings write colours as #RRGGBB while Scintilla keeps red in the lowest byte, so blue
    // #0000FF reads back as 0xFF0000. The same swap turns the #FF0000 of style 33 into 0x0000FF.
    QCOMPARE(wnd.Send(Sci::SCI_GETCARETFORE), std::intptr_t{0xFF0000});
    QCOMPARE(wnd.Send(Sci::SCI_GETSELALPHA), std::intptr_t{100});
    QCOMPARE(wnd.Send(Sci::SCI_GETSCROLLWIDTH), std::intptr_t{1});
    QCOMPARE(wnd.Send(Sci::SCI_STYLEGETFORE, 33), std::intptr_t{0x0000FF});
    QCOMPARE(wnd.Send(Sci::SCI_STYLEGETBACK, 33), std::intptr_t{0x00FF00});
    QCOMPARE(wnd.Send(Sci::SCI_STYLEGETBOLD, 33), std::intptr_t{1});
    QCOMPARE(wnd.Send(Sci::SCI_STYLEGETSIZE, 33), std::intptr_t{9});
    QCOMPARE(wnd.Send(Sci::SCI_GETMARGINTYPEN, 2), std::intptr_t{Sci::SC_MARGIN_SYMBOL});
    QCOMPARE(wnd.Send(Sci::SCI_GETMARGINWIDTHN, 2), std::intptr_t{14});
    // The setting -33554432 is 0xFE000000 read as a signed 32-bit number, which is
    // SC_MASK_FOLDERS. Casting both sides to int keeps sign extension in a 64-bit result from
    // making equal masks differ.
    QCOMPARE(static_cast<int>(wnd.Send(Sci::SCI_GETMARGINMASKN, 2)), static_cast<int>(Sci::SC_MASK_FOLDERS));
    QCOMPARE(wnd.Send(Sci::SCI_GETMARGINSENSITIVEN, 2), std::intptr_t{1});
    QCOMPARE(wnd.Send(Sci::SCI_MARKERSYMBOLDEFINED, Sci::SC_MARKNUM_FOLDER), std::intptr_t{Sci::SC_MARK_PLUS});
    const char fold[] = "fold";
    // The last argument is the default for an unset property. A null there means 0, so a 1 can
    // only come from the property having been set.
    QCOMPARE(static_cast<std::intptr_t>(wnd.SendScintilla(Sci::SCI_GETPROPERTYINT, fold, nullptr)), std::intptr_t{1});
    // The number margin is as wide as the line count needs, not its width key.
    QCOMPARE(
        wnd.Send(Sci::SCI_GETMARGINWIDTHN, 0),
        std::intptr_t{textWidth(wnd, "1") + wnd.Send(Sci::SCI_GETMARGINLEFT) + wnd.Send(Sci::SCI_GETMARGINRIGHT) + 4});
  }

  void settingsNeverChangeTheText() {
    auto settings = kFoldingSettings;
    settings.insert(settings.end(), {{"line.wrap.split", "true"}, {"line.wrap.mode", "true"}});
    writeSettings(settings);
    CScintillaWnd wnd;
    wnd.SetSchemeFolder(qvtest::programFolder() / "Scheme");
    const std::string text = "int first_line_of_fifty_four_characters_for_the_split;\nint x;\n";
    setText(wnd, text);
    // The save point and the emptied undo buffer clear the traces of setText, so a modified flag
    // or an undo step found later must come from LoadSettings or LoadScheme.
    wnd.Send(Sci::SCI_SETSAVEPOINT);
    wnd.Send(Sci::SCI_EMPTYUNDOBUFFER);
    wnd.resize(120, 200);  // narrow enough for a split to cut the first line
    wnd.LoadSettings();
    QVERIFY(wnd.LoadScheme("C"));
    // SCI_GETTEXT also writes a terminating NUL, hence the extra byte, which is dropped again
    // before the comparison.
    std::string after(static_cast<std::size_t>(wnd.Send(Sci::SCI_GETTEXTLENGTH)) + 1, '\0');
    wnd.Send(Sci::SCI_GETTEXT, after.size(), reinterpret_cast<std::intptr_t>(after.data()));
    after.pop_back();
    QCOMPARE(after, text);
    QCOMPARE(wnd.Send(Sci::SCI_GETMODIFY), std::intptr_t{0});
    QCOMPARE(wnd.Send(Sci::SCI_CANUNDO), std::intptr_t{0});
  }

  void unloadableSettingsChangeNothingButMargins() {
    // The empty string stands for no file at all, since nothing is written for it. The other
    // content is malformed because tab.width is never closed.
    for (const char* content : {"", "<Settings><tab.width>4</Settings>"}) {
      std::filesystem::remove(m_userFolder / "Scintilla.xml");
      if (*content != '\0') writeFile(m_userFolder / "Scintilla.xml", content);
      CScintillaWnd wnd;
      // Tab width 3 differs from the 4 in the malformed file, so it shows that no part of that
      // file was applied. Margin 0 is set to zero so that a positive width afterwards proves
      // LoadSettings recomputed it.
      wnd.Send(Sci::SCI_SETTABWIDTH, 3);
      wnd.Send(Sci::SCI_SETMARGINWIDTHN, 0, 0);
      wnd.LoadSettings();
      QCOMPARE(wnd.Send(Sci::SCI_GETTABWIDTH), std::intptr_t{3});
      QCOMPARE(wnd.Send(Sci::SCI_GETCODEPAGE), std::intptr_t{65001});
      QVERIFY(wnd.Send(Sci::SCI_GETMARGINWIDTHN, 0) > 0);  // margin 0 is a number margin by default
    }
  }

  void missingSettingsFileFallsBackToConfigXml() {
    writeFile(m_userFolder / "config.xml", propertyFile({{"tab.width", "5"}, {"code.page", "65001"}}));
    CScintillaWnd wnd;
    wnd.LoadSettings();
    // The 5 is what proves config.xml was read; the code page in it equals the one the window
    // starts with.
    QCOMPARE(wnd.Send(Sci::SCI_GETTABWIDTH), std::intptr_t{5});
    QCOMPARE(wnd.Send(Sci::SCI_GETCODEPAGE), std::intptr_t{65001});
  }

  void numberMarginsFollowTheLineCount() {
    writeSettings(kFoldingSettings);
    CScintillaWnd wnd;
    wnd.LoadSettings();
    // The expected width is the digits plus both text margins plus 4 pixels, worked out afresh at
    // each call.
    const auto widthFor = [&wnd](const std::string& digits) {
      return std::intptr_t{textWidth(wnd, digits) + wnd.Send(Sci::SCI_GETMARGINLEFT) +
                           wnd.Send(Sci::SCI_GETMARGINRIGHT) + 4};
    };
    // There is no newline after the 9, because a trailing one would already make a tenth line.
    setText(wnd, "1\n2\n3\n4\n5\n6\n7\n8\n9");
    QCOMPARE(wnd.Send(Sci::SCI_GETLINECOUNT), std::intptr_t{9});
    QCOMPARE(wnd.Send(Sci::SCI_GETMARGINWIDTHN, 0), widthFor("9"));
    // These three bytes add line ten, and the margin has to widen without another LoadSettings.
    wnd.SendText(Sci::SCI_APPENDTEXT, 3, "\n10");
    QCOMPARE(wnd.Send(Sci::SCI_GETMARGINWIDTHN, 0), widthFor("10"));
    // Without this check the two width comparisons could pass with a margin that never changes.
    QVERIFY(widthFor("10") > widthFor("9"));
    QCOMPARE(wnd.Send(Sci::SCI_GETMARGINWIDTHN, 2), std::intptr_t{14});  // a symbol margin keeps its width
  }

  void foldMarginClickTogglesOnlyHeaderLines() {
    writeSettings(kFoldingSettings);
    CScintillaWnd wnd;
    wnd.SetSchemeFolder(qvtest::programFolder() / "Scheme");
    setText(wnd, "int f() {\n  return 1;\n}\n");
    wnd.LoadSettings();
    QVERIFY(wnd.LoadScheme("C"));
    QVERIFY((wnd.Send(Sci::SCI_GETFOLDLEVEL, 0) & Sci::SC_FOLDLEVELHEADERFLAG) != 0);
    const auto lineStart = [&wnd](int line) { return static_cast<int>(wnd.Send(Sci::SCI_POSITIONFROMLINE, line)); };

    // The signal is emitted directly with position, modifiers and margin, so no mouse or layout is
    // involved. The fold state carries over from one click to the next, so the order of these
    // steps matters.
    emit wnd.SCN_MARGINCLICK(lineStart(1), 0, 2);  // not a header line
    QCOMPARE(wnd.Send(Sci::SCI_GETFOLDEXPANDED, 0), std::intptr_t{1});
    emit wnd.SCN_MARGINCLICK(lineStart(0), 0, 0);  // a number margin
    QCOMPARE(wnd.Send(Sci::SCI_GETFOLDEXPANDED, 0), std::intptr_t{1});
    // Adding bit 0 shows that the margin's mask must equal SC_MASK_FOLDERS, not merely contain it.
    // The mask is restored before the clicks that should toggle.
    wnd.Send(Sci::SCI_SETMARGINMASKN, 2, static_cast<std::intptr_t>(Sci::SC_MASK_FOLDERS | 1));
    emit wnd.SCN_MARGINCLICK(lineStart(0), 0, 2);  // folders plus another bit
    QCOMPARE(wnd.Send(Sci::SCI_GETFOLDEXPANDED, 0), std::intptr_t{1});
    wnd.Send(Sci::SCI_SETMARGINMASKN, 2, static_cast<std::intptr_t>(Sci::SC_MASK_FOLDERS));
    // Offset 4 is the "f" of "int f() {", so the handler has to turn the position into a line.
    // This click folds the block and the next one unfolds it.
    emit wnd.SCN_MARGINCLICK(lineStart(0) + 4, 0, 2);  // any position on the header line
    QCOMPARE(wnd.Send(Sci::SCI_GETFOLDEXPANDED, 0), std::intptr_t{0});
    emit wnd.SCN_MARGINCLICK(lineStart(0), 0, 2);
    QCOMPARE(wnd.Send(Sci::SCI_GETFOLDEXPANDED, 0), std::intptr_t{1});
  }

  void saveWritesExactlyTheEditorsBytes() {
    const auto folder = qvtest::freshFolder("save");
    CScintillaWnd wnd;
    setText(wnd, "abc");
    QVERIFY(wnd.SaveToFile(folder / "abc.txt"));
    QCOMPARE(qvtest::readFile(folder / "abc.txt"), std::string("abc"));

    // The file starts out longer than the new text, so a save that overwrote without truncating
    // would leave old bytes behind.
    writeFile(folder / "old.txt", "longer old content");
    setText(wnd, "");
    QVERIFY(wnd.SaveToFile(folder / "old.txt"));
    QCOMPARE(std::filesystem::file_size(folder / "old.txt"), std::uintmax_t{0});

    // The length 5 counts a, NUL, b and the two bytes of a UTF-8 letter; without it the string
    // would end at the NUL. Appending works as a full set because the editor was just emptied.
    const std::string withZero("a\0b\xC3\xA9", 5);
    wnd.SendText(Sci::SCI_APPENDTEXT, withZero.size(), withZero.data());
    QVERIFY(wnd.SaveToFile(folder / "zero.txt"));
    QCOMPARE(qvtest::readFile(folder / "zero.txt"), withZero);

    QVERIFY(!wnd.SaveToFile(folder / "missing" / "x.txt"));
    if (!std::filesystem::exists("/dev/full")) QSKIP("no /dev/full here: the failed-write check cannot run");
    // Opening /dev/full succeeds and writing to it fails, so SaveToFile must report write errors
    // as well as open errors. Keep this last, as QSKIP leaves the function.
    QVERIFY(!wnd.SaveToFile("/dev/full"));  // a failed write
  }

  void contextMenuGoesToTheParentWhenThePopupIsOff() {
    writeSettings({{"popup.use", "false"}, {"code.page", "65001"}});
    RecordingParent parent;
    // The parent owns the window and deletes it, so there is no delete here.
    auto* wnd = new CScintillaWnd(&parent);
    parent.resize(200, 100);
    wnd->resize(200, 100);
    parent.show();
    wnd->LoadSettings();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), wnd->viewport()->mapToGlobal(QPoint(10, 10)));
    // The viewport is the widget under the mouse in a scroll area, so the event starts there and
    // must climb to the parent exactly once.
    QApplication::sendEvent(wnd->viewport(), &event);
    QCOMPARE(parent.contextMenus, 1);
  }

  void pathLikeLanguagesAreRefused() {
    CScintillaWnd wnd;
    wnd.SetSchemeFolder(qvtest::programFolder() / "Scheme");
    // "../Scheme/C" leads back into the real scheme folder, so its refusal must come from the form
    // of the name and not from a file that isn't there.
    for (const char* name : {"../Scheme/C", "/etc/C", ".C", "sub\\C"}) {
      QVERIFY2(!wnd.LoadScheme(name), name);
      // One window serves the whole loop, so this also shows that a refused name leaves the lexer
      // untouched.
      QCOMPARE(wnd.Send(Sci::SCI_GETLEXER), std::intptr_t{Sci::SCLEX_CONTAINER});
    }
    QVERIFY(!wnd.LoadScheme("NoSuchLanguage"));
  }

  void everyShippedSchemeColoursItsSample() {
    const auto folder = qvtest::programFolder() / "Scheme";
    std::set<std::string> shipped;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) shipped.insert(entry.path().stem().string());
    std::set<std::string> sampled;
    for (const SchemeSample& sample : kSchemeSamples) sampled.insert(sample.language);
    // Comparing whole sets fails both for a scheme without a sample and for a sample without a
    // scheme.
    QCOMPARE(shipped, sampled);

    for (const SchemeSample& sample : kSchemeSamples) {
      // A new window for each language keeps styles from the previous scheme from colouring this
      // sample.
      CScintillaWnd wnd;
      wnd.SetSchemeFolder(folder);
      const std::string text = sample.sample;
      setText(wnd, text);
      QVERIFY2(wnd.LoadScheme(sample.language), sample.language);
      // SCLEX_CONTAINER is 0 and SCLEX_NULL is 1, so anything above them is a real lexer.
      QVERIFY2(wnd.Send(Sci::SCI_GETLEXER) > Sci::SCLEX_NULL, sample.language);
      const std::intptr_t plainFore = wnd.Send(Sci::SCI_STYLEGETFORE, 0);
      for (const char* token : sample.coloured) {
        const std::size_t at = text.find(token);
        QVERIFY2(at != std::string::npos, token);
        const std::intptr_t style = wnd.Send(Sci::SCI_GETSTYLEAT, at);
        const std::string where = std::string(sample.language) + ": " + token + " has style " + std::to_string(style);
        // Colours are compared, not style numbers, because a token can have a style of its own
        // that still looks like plain text.
        QVERIFY2(wnd.Send(Sci::SCI_STYLEGETFORE, style) != plainFore, where.c_str());
      }
    }
  }
};

// This creates the QApplication that widgets need before any test runs. The moc include after it
// is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(CScintillaWndTest)
#include "CScintillaWnd_test.moc"
