/*
 * Wraps dlopen and dlsym so that failures come back as null with a text. Paths beside the program
 * are built from programFolder and go through loadLibrary, which refuses relative ones before
 * dlopen could search for them. ScopedLibrary uses the same loader but gives its handle back in
 * the destructor.
 */
#include "platform/LibraryLoader.h"

#include "platform/ProgramPaths.h"

#include <dlfcn.h>

namespace platform {

void* loadLibrary(const std::filesystem::path& absolutePath, std::string& error) {
  error.clear();
  if (!absolutePath.is_absolute()) {
    error = "not an absolute path: " + absolutePath.string();
    return nullptr;
  }
  // Never closed: a loaded library stays until the process ends.
  void* handle = ::dlopen(absolutePath.c_str(), RTLD_NOW);
  if (!handle) {
    // dlerror clears its message as it returns it, so it is read once and kept; it may also be
    // null.
    const char* reason = ::dlerror();
    error = reason ? reason : "cannot load " + absolutePath.string();
  }
  return handle;
}

void* loadLibraryBesideProgram(const std::string& fileName, std::string& error) {
  // An absolute fileName would replace the program folder here, as the path operator / does.
  return loadLibrary(programFolder() / fileName, error);
}

void* moduleEntryBesideProgram(const char* fileName, const char* entryName, std::string& error) {
  void* library = loadLibraryBesideProgram(fileName, error);
  if (!library) return nullptr;
  void* entry = ::dlsym(library, entryName);
  if (!entry) error = std::string(fileName) + " has no entry point " + entryName;
  return entry;
}

std::string moduleOfAnotherVersion(const char* fileName) {
  return std::string(fileName) + " is of another version than the program";
}

ScopedLibrary::ScopedLibrary(const std::filesystem::path& absolutePath) {
  m_handle = loadLibrary(absolutePath, m_error);
}

ScopedLibrary::~ScopedLibrary() {
  if (m_handle) ::dlclose(m_handle);
}

void* ScopedLibrary::symbol(const char* name) const { return m_handle ? ::dlsym(m_handle, name) : nullptr; }

}  // namespace platform
