#pragma once
// Hands a book's file to the desktop opener. The opener is waited for off the GUI thread (it
// may run as long as the program it starts); when it cannot be started or ends in failure (no
// application for the file's type, a file gone), a message naming the file is shown on the
// GUI thread. Call on the GUI thread.

#include <string>

namespace books {

void openBookWithDesktop(const std::string& path);

}  // namespace books
