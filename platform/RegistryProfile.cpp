/*
 * Maps each section to a key in the current user's hive and each entry to a value in that key.
 * Every read or write opens its key anew; only the two names are kept between calls. Reads create
 * nothing and give the fallback for a missing key or entry, while writes create the key first.
 */
#include "platform/RegistryProfile.h"

#include "platform/Registry.h"

#include <climits>
#include <utility>

namespace platform {

RegistryProfile::RegistryProfile(std::string company, std::string application)
    : m_company(std::move(company)), m_application(std::move(application)) {}

std::string RegistryProfile::sectionPath(const std::string& section) const {
  return "Software\\" + m_company + "\\" + m_application + "\\" + section;
}

std::string RegistryProfile::getString(const std::string& section, const std::string& entry,
                                       const std::string& fallback) const {
  const auto key = RegistryKey::open(RegistryHive::CurrentUser, sectionPath(section));
  return key.readString(entry).value_or(fallback);
}

int RegistryProfile::getInt(const std::string& section, const std::string& entry, int fallback) const {
  const auto key = RegistryKey::open(RegistryHive::CurrentUser, sectionPath(section));
  const auto value = key.readInteger(entry);
  // The stored number is 64-bit: 3000000000 is read whole but does not fit an int, so the fallback
  // is returned instead of a cut-off value.
  if (!value || *value < INT_MIN || *value > INT_MAX) return fallback;
  return static_cast<int>(*value);
}

bool RegistryProfile::writeString(const std::string& section, const std::string& entry, const std::string& value) {
  auto key = RegistryKey::create(RegistryHive::CurrentUser, sectionPath(section));
  // A key that could not be created makes this write return false.
  return key.writeString(entry, value);
}

bool RegistryProfile::writeInt(const std::string& section, const std::string& entry, int value) {
  auto key = RegistryKey::create(RegistryHive::CurrentUser, sectionPath(section));
  return key.writeInteger(entry, value);
}

}  // namespace platform
