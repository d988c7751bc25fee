#pragma once
// One message to the Scintilla editing component and the callable that delivers it.
// Settings and schemes are applied through a sender rather than a window, so the same
// code drives the real editor and, in tests, a recorder of the exact message sequence.

#include <cstdint>
#include <functional>

namespace articles {

struct ScintillaMessage {
  unsigned id = 0;
  std::uintptr_t wParam = 0;
  std::intptr_t lParam = 0;
  // When set, the argument is this UTF-8 text instead of the number: zero-terminated,
  // unless the message takes the text's length in wParam (SCI_APPENDTEXT), when it may
  // hold zero bytes. The text lives only for the duration of the call.
  const char* wText = nullptr;
  const char* lText = nullptr;
};

using ScintillaSender = std::function<std::intptr_t(const ScintillaMessage&)>;

}  // namespace articles
