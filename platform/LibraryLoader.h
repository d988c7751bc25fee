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

// A module beside the program gives its table of entry points through one exported C
// function taking nothing; the table's first member is its int version. Loads
// "<program folder>/<fileName>" and asks `entryName` for the table. Null, with the reason
// (naming the module) in `error`, when the module is missing, does not load, has no such
// entry or gives a table of another version than `version`. The module stays loaded.
template <class Table>
const Table* loadModuleTableBesideProgram(const char* fileName, const char* entryName, int version, std::string& error);

// The untyped steps of loadModuleTableBesideProgram: the entry's address, or null with the
// reason; and the reason for a table of another version.
void* moduleEntryBesideProgram(const char* fileName, const char* entryName, std::string& error);
std::string moduleOfAnotherVersion(const char* fileName);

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

template <class Table>
const Table* loadModuleTableBesideProgram(const char* fileName, const char* entryName, int version,
                                          std::string& error) {
  void* entry = moduleEntryBesideProgram(fileName, entryName, error);
  if (!entry) return nullptr;
  const Table* table = reinterpret_cast<const Table* (*)()>(entry)();
  if (!table || table->version != version) {
    error = moduleOfAnotherVersion(fileName);
    return nullptr;
  }
  return table;
}

}  // namespace platform
