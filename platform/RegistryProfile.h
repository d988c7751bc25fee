#pragma once
// The application profile kept in the registry under
// "Software\<company>\<application>\<section>" of the current user's hive, read and
// written by section and entry as the application framework's profile calls do.

#include <string>

namespace platform {

class RegistryProfile {
 public:
  RegistryProfile(std::string company, std::string application);

  std::string getString(const std::string& section, const std::string& entry, const std::string& fallback) const;
  int getInt(const std::string& section, const std::string& entry, int fallback) const;
  // False when the value could not be stored.
  bool writeString(const std::string& section, const std::string& entry, const std::string& value);
  bool writeInt(const std::string& section, const std::string& entry, int value);

  // "Software\<company>\<application>\<section>".
  std::string sectionPath(const std::string& section) const;

 private:
  std::string m_company;
  std::string m_application;
};

}  // namespace platform
