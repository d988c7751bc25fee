#pragma once
// Removing a folder with everything in it, without ever leaving it: each entry is removed
// through the descriptor of the folder it lies in, a link (wherever it lies) is removed
// itself and never followed, and a folder swapped for a link during the walk is removed
// as that link. Nothing outside the named entry is touched.

#include <string>
#include <system_error>

namespace platform {

// Removes `name` in the folder open on `folderFd` (a file, a link, or a folder with its
// content). A missing name is no failure. False, with ec (the first failure met), when
// something could not be removed; the rest is removed all the same.
bool removeTreeAt(int folderFd, const std::string& name, std::error_code& ec);

}  // namespace platform
