#pragma once
// The registry as settings files: one INI file per hive (written through QSettings),
// keys addressed with Windows paths such as "Software\Brenwick Software\Updater".
// As in the registry, key and value names are matched ignoring ASCII case and keep
// the spelling they were created with; a key exists, empty or not, once created.
// Names may not contain '/' or '\' (the files read both as their separator).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class RegistryHive { CurrentUser, LocalMachine };

// The folder holding the hive files: the one set for tests, else
// "<application-data folder>/Brenwick Software/Registry". Empty when there is none.
std::filesystem::path registryFolder();
// For tests (and installs that keep the hives elsewhere); an empty path restores the default.
void setRegistryFolder(const std::filesystem::path& folder);
// The file of one hive ("HKEY_CURRENT_USER.ini", "HKEY_LOCAL_MACHINE.ini").
std::filesystem::path registryHiveFile(RegistryHive hive);

class RegistryKey {
 public:
  // Opens an existing key (RegOpenKeyEx); isOpen() is false when it does not exist.
  static RegistryKey open(RegistryHive hive, std::string_view path);
  // Opens a key, creating it and its missing parents (RegCreateKeyEx); not open when
  // the hive file cannot be written.
  static RegistryKey create(RegistryHive hive, std::string_view path);

  RegistryKey();
  ~RegistryKey();
  RegistryKey(RegistryKey&&) noexcept;
  RegistryKey& operator=(RegistryKey&&) noexcept;

  bool isOpen() const;
  // Whether values can be written (the hive file or its folder is writable): keys opened
  // "with set-value access" fail where this is false.
  bool isWritable() const;

  // A value read as text; nullopt when absent.
  std::optional<std::string> readString(std::string_view name) const;
  // A value read as a decimal integer; nullopt when absent or not wholly a number.
  std::optional<std::int64_t> readInteger(std::string_view name) const;

  // Writes a value and flushes the hive file; false (nothing claimed) on any failure.
  bool writeString(std::string_view name, std::string_view value);
  bool writeInteger(std::string_view name, std::int64_t value);
  bool removeValue(std::string_view name);

  // Names of the direct sub-keys and of the values, ordered as the registry
  // enumerates them (ignoring case).
  std::vector<std::string> subKeyNames() const;
  std::vector<std::string> valueNames() const;

 private:
  struct State;
  explicit RegistryKey(std::unique_ptr<State> state);
  static RegistryKey openOrCreate(RegistryHive hive, std::string_view path, bool create);
  std::unique_ptr<State> m_state;
};

}  // namespace platform
