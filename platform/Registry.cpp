/*
 * Keeps registry-style keys and values in one INI file per hive. Opening a key walks its path
 * through nested groups, matches each step to its stored spelling, and leaves a State with just
 * the file name and the group path. Reads, writes and listings then build a fresh QSettings from
 * that State, so no settings object outlives a call, and writes sync before they report success. A
 * key that failed to open has no State, and its methods answer with false, nullopt or an empty
 * list.
 */
#include "platform/Registry.h"

#include "platform/ProgramPaths.h"

#include <QSettings>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <charconv>
#include <mutex>

namespace platform {
namespace {

// Every key made through create() holds this entry, so that an empty key still exists
// (the settings file drops empty groups). It is never listed as a value.
const QString kKeyMarker = QStringLiteral(".key");

std::mutex g_folderMutex;
std::filesystem::path g_folderOverride;

QString toQString(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<int>(text.size())); }

std::string toStdString(const QString& text) { return text.toUtf8().toStdString(); }

// The entry of `names` equal to `name` ignoring ASCII case, or `name` when none is.
QString existingSpelling(const QStringList& names, const QString& name) {
  for (const QString& candidate : names)
    if (candidate.compare(name, Qt::CaseInsensitive) == 0) return candidate;
  return name;
}

// The settings files read both '/' and '\\' as the separator of nested keys.
bool validName(const QString& name) {
  return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

std::vector<std::string> sortedAsRegistry(QStringList names) {
  std::sort(names.begin(), names.end(),
            [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  std::vector<std::string> result;
  for (const QString& name : names) result.push_back(toStdString(name));
  return result;
}

}  // namespace

std::filesystem::path registryFolder() {
  {
    std::lock_guard<std::mutex> lock(g_folderMutex);
    // The caller's copy is made while the lock is held; the lock is released before the
    // environment is consulted.
    if (!g_folderOverride.empty()) return g_folderOverride;
  }
  const auto appData = applicationDataFolder();
  if (!appData) return {};
  return *appData / "Brenwick Software" / "Registry";
}

void setRegistryFolder(const std::filesystem::path& folder) {
  std::lock_guard<std::mutex> lock(g_folderMutex);
  g_folderOverride = folder;
}

std::filesystem::path registryHiveFile(RegistryHive hive) {
  const auto folder = registryFolder();
  // An empty folder must not be joined: the bare file name would then point into the working
  // folder.
  if (folder.empty()) return {};
  return folder / (hive == RegistryHive::LocalMachine ? "HKEY_LOCAL_MACHINE.ini" : "HKEY_CURRENT_USER.ini");
}

struct RegistryKey::State {
  QString file;
  QString group;  // '/'-joined key path in the spelling stored in the file

  // The new object is placed inside the key's group, so childKeys() and value() work with names
  // relative to it; an empty group is the root of the hive.
  std::unique_ptr<QSettings> settings() const {
    auto store = std::make_unique<QSettings>(file, QSettings::IniFormat);
    if (!group.isEmpty()) store->beginGroup(group);
    return store;
  }

  // The stored spelling of a value name, or the given one for a new value.
  QString valueKey(std::string_view name) const {
    const QString wanted = toQString(name);
    // An empty result means the name is refused: it is empty, holds a separator or is spelled as
    // the marker. Callers test for that before they use the key.
    if (!validName(wanted) || wanted == kKeyMarker) return {};
    return existingSpelling(settings()->childKeys(), wanted);
  }

  bool flushed(QSettings& store) const {
    // setValue() and remove() change only the settings in memory; sync() writes the file, and a
    // failed write shows in status() only afterwards.
    store.sync();
    return store.status() == QSettings::NoError;
  }
};

RegistryKey::RegistryKey() = default;
RegistryKey::~RegistryKey() = default;
RegistryKey::RegistryKey(RegistryKey&&) noexcept = default;
RegistryKey& RegistryKey::operator=(RegistryKey&&) noexcept = default;
RegistryKey::RegistryKey(std::unique_ptr<State> state) : m_state(std::move(state)) {}

namespace {

// Walks the path's steps, matching each against the stored keys. `create` adds the
// missing ones; without it a missing step makes the walk fail.
std::unique_ptr<QSettings> walkKeyPath(const QString& file, std::string_view path, bool create, QString& group) {
  auto store = std::make_unique<QSettings>(file, QSettings::IniFormat);
  bool created = false;
  // Empty parts are skipped, so "\Software\App\" takes the same two steps as "Software\App", and
  // an empty path succeeds at the root of the hive.
  for (const QString& step : toQString(path).split(QLatin1Char('\\'), Qt::SkipEmptyParts)) {
    if (!validName(step)) return nullptr;
    const QStringList existing = store->childGroups();
    const QString spelled = existingSpelling(existing, step);
    if (!existing.contains(spelled)) {
      if (!create) return nullptr;
      created = true;
    }
    store->beginGroup(spelled);
    // The marker is set after beginGroup() so that it lands in the new key, and each new level
    // gets its own: with only "Software" stored, creating "software\App\View" marks App and View,
    // and group ends as "Software/App/View".
    if (created) store->setValue(kKeyMarker, QString());
    group = group.isEmpty() ? spelled : group + QLatin1Char('/') + spelled;
  }
  return store;
}

}  // namespace

RegistryKey RegistryKey::openOrCreate(RegistryHive hive, std::string_view path, bool create) {
  const auto file = registryHiveFile(hive);
  if (file.empty()) return {};
  QString group;
  const QString fileName = QString::fromStdString(file.string());
  auto store = walkKeyPath(fileName, path, create, group);
  if (!store) return {};
  if (create) {
    store->sync();
    if (store->status() != QSettings::NoError) return {};
  }
  auto state = std::make_unique<State>();
  state->file = fileName;
  state->group = group;
  return RegistryKey(std::move(state));
}

RegistryKey RegistryKey::open(RegistryHive hive, std::string_view path) { return openOrCreate(hive, path, false); }

RegistryKey RegistryKey::create(RegistryHive hive, std::string_view path) { return openOrCreate(hive, path, true); }

bool RegistryKey::isOpen() const { return m_state != nullptr; }

bool RegistryKey::isWritable() const { return m_state && m_state->settings()->isWritable(); }

std::optional<std::string> RegistryKey::readString(std::string_view name) const {
  if (!m_state) return std::nullopt;
  const QString key = m_state->valueKey(name);
  if (key.isEmpty()) return std::nullopt;
  const QVariant value = m_state->settings()->value(key);
  // An absent entry gives an invalid QVariant, while a stored empty text is valid and comes back
  // as an empty string.
  if (!value.isValid()) return std::nullopt;
  return toStdString(value.toString());
}

std::optional<std::int64_t> RegistryKey::readInteger(std::string_view name) const {
  const auto text = readString(name);
  if (!text) return std::nullopt;
  std::int64_t value = 0;
  const char* end = text->data() + text->size();
  const auto [stop, error] = std::from_chars(text->data(), end, value);
  // from_chars takes a minus sign but no leading white space or plus sign, and reports overflow as
  // an error. "12px" parses as 12 but stops before the end, so it is refused too.
  if (error != std::errc() || stop != end || text->empty()) return std::nullopt;
  return value;
}

bool RegistryKey::writeString(std::string_view name, std::string_view value) {
  if (!m_state) return false;
  const QString key = m_state->valueKey(name);
  if (key.isEmpty()) return false;
  auto store = m_state->settings();
  store->setValue(key, toQString(value));
  return m_state->flushed(*store);
}

bool RegistryKey::writeInteger(std::string_view name, std::int64_t value) {
  return writeString(name, std::to_string(value));
}

bool RegistryKey::removeValue(std::string_view name) {
  if (!m_state) return false;
  const QString key = m_state->valueKey(name);
  auto store = m_state->settings();
  // Removing a value that is not there counts as failure. The empty key must be stopped here,
  // because QSettings::remove() with an empty name deletes everything in the current group.
  if (key.isEmpty() || !store->contains(key)) return false;
  store->remove(key);
  return m_state->flushed(*store);
}

std::vector<std::string> RegistryKey::subKeyNames() const {
  if (!m_state) return {};
  return sortedAsRegistry(m_state->settings()->childGroups());
}

std::vector<std::string> RegistryKey::valueNames() const {
  if (!m_state) return {};
  QStringList names = m_state->settings()->childKeys();
  names.removeAll(kKeyMarker);
  return sortedAsRegistry(names);
}

}  // namespace platform
