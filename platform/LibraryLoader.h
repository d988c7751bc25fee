#pragma once
// Loading a shared library by absolute path (never through the search order). A library
// from loadLibrary stays loaded until the process ends; a ScopedLibrary closes its own
// when it goes.

#include <filesystem>
#include <string>

namespace platform {

// dlopen(path, RTLD_NOW). Null, with error set to the reason, when the path is not
// absolute or the library cannot be loaded; nothing is shown to the user.
void* loadLibrary(const std::filesystem::path& absolutePath, std::string& error);

// Loads "<program folder>/<fileName>", as libraries shipped beside the program are found.
void* loadLibraryBesideProgram(const std::string& fileName, std::string& error);

// A library loaded for one use: dlopen'ed by absolute path, dlclose'd when the object goes.
// Symbols taken from it must not be used after that.
class ScopedLibrary {
 public:
  explicit ScopedLibrary(const std::filesystem::path& absolutePath);
  ~ScopedLibrary();
  ScopedLibrary(const ScopedLibrary&) = delete;
  ScopedLibrary& operator=(const ScopedLibrary&) = delete;

  bool isLoaded() const { return m_handle != nullptr; }
  // Why it did not load; "" when it did.
  const std::string& error() const { return m_error; }
  // The exported symbol, or null (also when the library did not load).
  void* symbol(const char* name) const;

 private:
  std::string m_error;
  void* m_handle = nullptr;
};

}  // namespace platform
