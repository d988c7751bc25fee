#pragma once
// Loading a shared library by absolute path (never through the search order). A library
// from loadLibrary stays loaded until the process ends; a ScopedLibrary closes its own
// when it goes.

#include <filesystem>
#include <mutex>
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

// One module's table as a program reaches it: the table of a program that links the
// module's code itself, else the module's, loaded beside the program on first use. The
// module stays loaded once opened: what it made lives in its code. Safe from any thread.
template <class Table>
class ModuleTable {
 public:
  ModuleTable(const char* fileName, const char* entryName, int version)
      : m_fileName(fileName), m_entryName(entryName), m_version(version) {}

  // The linked table, else the module's. Null, with the reason in `error`, when the module
  // is missing, does not load or is of another version; a later call tries again.
  const Table* get(std::string& error) {
    std::lock_guard<std::mutex> lock(m_mutex);
    error.clear();
    if (!m_table) m_table = loadModuleTableBesideProgram<Table>(m_fileName, m_entryName, m_version, error);
    return m_table;
  }
  // Makes get give `table` without loading anything.
  void useLinked(const Table* table) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_table = table;
  }

 private:
  const char* m_fileName;
  const char* m_entryName;
  int m_version;
  std::mutex m_mutex;
  const Table* m_table = nullptr;
};

}  // namespace platform
