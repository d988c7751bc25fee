#pragma once
// The state of a keyboard indicator on an X11 display, kept apart from Qt's headers
// because Xlib's macros clash with them.

#include <optional>

namespace app {

// Whether the indicator named `name` ("Caps Lock", ...) is lit on the display; nothing
// when the display cannot tell.
std::optional<bool> x11IndicatorState(void* display, const char* name);

}  // namespace app
