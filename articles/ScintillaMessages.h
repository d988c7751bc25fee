/*
 * Gives names to numbers only: nothing here runs or holds state. Message numbers go into
 * ScintillaMessage::id; the entries from kStyleDefault on are values for its parameters or for
 * comparing with results. What wParam and lParam mean depends on the message, and the types here
 * do not enforce it, so the caller has to pair them correctly. A changed number still compiles and
 * simply reaches the component as a different message.
 */
#pragma once
// Numbers of the Scintilla messages, notifications and values the code editor uses.
// They are the editing component's public interface and keep these numbers across
// its releases.

namespace articles::sci {

// Text and document.
inline constexpr unsigned kClearDocumentStyle = 2005;
inline constexpr unsigned kRedo = 2011;
inline constexpr unsigned kSelectAll = 2013;
inline constexpr unsigned kSetSavePoint = 2014;
inline constexpr unsigned kCanRedo = 2016;
inline constexpr unsigned kCanPaste = 2173;
inline constexpr unsigned kCanUndo = 2174;
// Drops undo and redo steps for good and leaves the document counted as unmodified, so send it
// after loading a text that the user must not be able to undo.
inline constexpr unsigned kEmptyUndoBuffer = 2175;
inline constexpr unsigned kUndo = 2176;
inline constexpr unsigned kCut = 2177;
inline constexpr unsigned kCopy = 2178;
inline constexpr unsigned kPaste = 2179;
inline constexpr unsigned kClearAll = 2004;
// Takes the byte count in wParam and so can carry zero bytes, unlike kSetText, which stops at the
// first one.
inline constexpr unsigned kAppendText = 2282;
inline constexpr unsigned kSetText = 2181;
inline constexpr unsigned kGetText = 2182;
inline constexpr unsigned kGetTextLength = 2183;
inline constexpr unsigned kGetModify = 2159;
inline constexpr unsigned kGetLineCount = 2154;
inline constexpr unsigned kLineFromPosition = 2166;
inline constexpr unsigned kGetSelectionStart = 2143;
inline constexpr unsigned kGetSelectionEnd = 2145;
inline constexpr unsigned kTextWidth = 2276;
inline constexpr unsigned kGetStyleAt = 2010;

// Scrolling, white space, mouse, line ends.
inline constexpr unsigned kSetHScrollBar = 2130;
inline constexpr unsigned kSetVScrollBar = 2280;
inline constexpr unsigned kSetXOffset = 2397;
inline constexpr unsigned kSetScrollWidth = 2274;
inline constexpr unsigned kSetEndAtLastLine = 2277;
inline constexpr unsigned kSetViewWs = 2021;
inline constexpr unsigned kSetWhitespaceFore = 2084;
inline constexpr unsigned kSetWhitespaceBack = 2085;
inline constexpr unsigned kSetMouseDownCaptures = 2384;
inline constexpr unsigned kSetEolMode = 2031;
inline constexpr unsigned kSetViewEol = 2356;

// Styles.
inline constexpr unsigned kStyleClearAll = 2050;
inline constexpr unsigned kStyleSetFore = 2051;
inline constexpr unsigned kStyleSetBack = 2052;
inline constexpr unsigned kStyleSetBold = 2053;
inline constexpr unsigned kStyleSetItalic = 2054;
inline constexpr unsigned kStyleSetSize = 2055;
inline constexpr unsigned kStyleSetFont = 2056;
inline constexpr unsigned kStyleSetEolFilled = 2057;
// Touches only style 32, kStyleDefault. kStyleClearAll then copies that style to the others, so
// attributes of single styles have to be set after it or they are lost.
inline constexpr unsigned kStyleResetDefault = 2058;
inline constexpr unsigned kStyleSetUnderline = 2059;
inline constexpr unsigned kStyleSetCase = 2060;
inline constexpr unsigned kStyleSetVisible = 2074;
inline constexpr unsigned kStyleSetChangeable = 2099;
inline constexpr unsigned kSetStyleBits = 2090;

// Caret, selection, hot spots, control characters.
inline constexpr unsigned kSetCaretFore = 2069;
inline constexpr unsigned kSetCaretLineVisible = 2096;
inline constexpr unsigned kSetCaretLineBack = 2098;
inline constexpr unsigned kSetCaretLineBackAlpha = 2470;
inline constexpr unsigned kSetCaretPeriod = 2076;
inline constexpr unsigned kSetCaretWidth = 2188;
inline constexpr unsigned kSetCaretSticky = 2458;
inline constexpr unsigned kSetSelFore = 2067;
inline constexpr unsigned kSetSelBack = 2068;
inline constexpr unsigned kSetSelAlpha = 2478;
inline constexpr unsigned kSetSelEolFilled = 2480;
inline constexpr unsigned kSetHotspotActiveFore = 2410;
inline constexpr unsigned kSetHotspotActiveBack = 2411;
inline constexpr unsigned kSetHotspotActiveUnderline = 2412;
inline constexpr unsigned kSetHotspotSingleLine = 2421;
inline constexpr unsigned kSetControlCharSymbol = 2388;

// Margins and folding.
inline constexpr unsigned kSetMarginLeft = 2155;
inline constexpr unsigned kGetMarginLeft = 2156;
inline constexpr unsigned kSetMarginRight = 2157;
inline constexpr unsigned kGetMarginRight = 2158;
inline constexpr unsigned kSetMarginTypeN = 2240;
inline constexpr unsigned kGetMarginTypeN = 2241;
inline constexpr unsigned kSetMarginWidthN = 2242;
inline constexpr unsigned kGetMarginWidthN = 2243;
// A bit set of marker numbers: bit n lets marker n show in the margin given in wParam, so 1 << 30
// admits kMarkNumFolder.
inline constexpr unsigned kSetMarginMaskN = 2244;
inline constexpr unsigned kGetMarginMaskN = 2245;
inline constexpr unsigned kSetMarginSensitiveN = 2246;
inline constexpr unsigned kSetFoldMarginColour = 2290;
inline constexpr unsigned kSetFoldMarginHiColour = 2291;
inline constexpr unsigned kSetFoldFlags = 2233;
inline constexpr unsigned kGetFoldLevel = 2223;
inline constexpr unsigned kToggleFold = 2231;
inline constexpr unsigned kGetFoldExpanded = 2230;
inline constexpr unsigned kMarkerDefine = 2040;
inline constexpr unsigned kMarkerSetFore = 2041;
inline constexpr unsigned kMarkerSetBack = 2042;

// Tabs, indentation, printing.
inline constexpr unsigned kSetTabWidth = 2036;
inline constexpr unsigned kSetUseTabs = 2124;
inline constexpr unsigned kSetIndent = 2122;
inline constexpr unsigned kSetTabIndents = 2260;
inline constexpr unsigned kSetBackspaceUnindents = 2262;
inline constexpr unsigned kSetIndentationGuides = 2132;
inline constexpr unsigned kSetHighlightGuide = 2134;
inline constexpr unsigned kSetPrintMagnification = 2146;
inline constexpr unsigned kSetPrintColourMode = 2148;
inline constexpr unsigned kSetPrintWrapMode = 2406;

// Wrapping and the long-line edge.
inline constexpr unsigned kSetWrapMode = 2268;
inline constexpr unsigned kSetWrapVisualFlags = 2460;
inline constexpr unsigned kSetWrapVisualFlagsLocation = 2462;
inline constexpr unsigned kSetWrapStartIndent = 2464;
inline constexpr unsigned kSetLayoutCache = 2272;
inline constexpr unsigned kSetEdgeMode = 2363;
inline constexpr unsigned kSetEdgeColumn = 2361;
inline constexpr unsigned kSetEdgeColour = 2365;

// Drawing and characters.
inline constexpr unsigned kUsePopup = 2371;
inline constexpr unsigned kSetUsePalette = 2039;
inline constexpr unsigned kSetBufferedDraw = 2035;
inline constexpr unsigned kSetTwoPhaseDraw = 2284;
inline constexpr unsigned kSetCodePage = 2037;
inline constexpr unsigned kGetCodePage = 2137;
// Sets the character classes back to their defaults before it marks the word characters, so
// kSetWhitespaceChars has to follow it to have effect.
inline constexpr unsigned kSetWordChars = 2077;
inline constexpr unsigned kSetWhitespaceChars = 2443;

// Lexers.
inline constexpr unsigned kColourise = 4003;
// Takes text in both parameters, name and value, so it needs wText as well as lText.
inline constexpr unsigned kSetProperty = 4004;
inline constexpr unsigned kSetKeywords = 4005;
inline constexpr unsigned kSetLexerLanguage = 4006;
inline constexpr unsigned kGetLexer = 4002;

// Values.
inline constexpr int kStyleDefault = 32;
inline constexpr int kStyleLineNumber = 33;
inline constexpr int kStyleMax = 255;
inline constexpr int kMarginSymbol = 0;
inline constexpr int kMarginNumber = 1;
// Bits 25 to 31, one for each folder marker number below (1 << 25 is 0x02000000). The top bit
// makes the int negative, -33554432, so test it bitwise and not by size.
inline constexpr int kMaskFolders = static_cast<int>(0xFE000000u);
// One flag inside the number from kGetFoldLevel, which also holds the depth, so test it with &:
// 0x2401 & 0x2000 is nonzero and marks a line that can be folded.
inline constexpr int kFoldLevelHeaderFlag = 0x2000;
inline constexpr int kCaseMixed = 0;
inline constexpr int kCaseUpper = 1;
inline constexpr int kCaseLower = 2;
// Colours are ordered 0xBBGGRR. White and grey have three equal bytes, so they read the same as
// RGB; an added pure red would be 0x0000FF.
inline constexpr unsigned kColourWhite = 0xFFFFFF;
inline constexpr unsigned kColourGrey = 0x808080;

// Folder marker numbers.
inline constexpr int kMarkNumFolderEnd = 25;
// Marks a nested fold header that is open; kMarkNumFolderEnd is the same for a closed one, while
// kMarkNumFolderOpen and kMarkNumFolder serve the outermost level.
inline constexpr int kMarkNumFolderOpenMid = 26;
inline constexpr int kMarkNumFolderMidTail = 27;
inline constexpr int kMarkNumFolderTail = 28;
inline constexpr int kMarkNumFolderSub = 29;
inline constexpr int kMarkNumFolder = 30;
inline constexpr int kMarkNumFolderOpen = 31;

}  // namespace articles::sci
