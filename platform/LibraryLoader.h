#pragma once
// Loading a shared library by absolute path (never through the search order). A loaded
// library stays loaded until the process ends.

#include <filesystem>
#include <string>

namespace platform {

// dlopen(path, RTLD_NOW). Null, with error set to the reason, when the path is not
// absolute or the library cannot be loaded; nothing is shown to the user.
void* loadLibrary(const std::filesystem::path& absolutePath, std::string& error);

// Loads "<program folder>/<fileName>", as libraries shipped beside the program are found.
void* loadLibraryBesideProgram(const std::string& fileName, std::string& error);

}  // namespace platform
