#pragma once
// Whether the program runs without a display (the offscreen or minimal platform), where
// nobody can answer a message box or a menu.

namespace framework {

bool runsWithoutDisplay();

}  // namespace framework
