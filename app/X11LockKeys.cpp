/*
 * Asks the X server through its keyboard extension whether a named indicator is lit; a build
 * without X11 has no answer to give.
 */
#include "app/X11LockKeys.h"

#ifdef QV_HAVE_X11
#include <X11/XKBlib.h>
#endif

namespace app {

std::optional<bool> x11IndicatorState(void* display, const char* name) {
#ifdef QV_HAVE_X11
  auto* x = static_cast<Display*>(display);
  Bool on = False;
  // With False the server creates an unknown name, so the query below decides.
  const Atom indicator = XInternAtom(x, name, False);
  if (!XkbGetNamedIndicator(x, indicator, nullptr, &on, nullptr, nullptr)) return std::nullopt;
  return on == True;
#else
  (void)display;
  (void)name;
  return std::nullopt;
#endif
}

}  // namespace app
