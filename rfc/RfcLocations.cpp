/*
 * Fills an RfcLocations from the configuration's folder and mirror lists and the platform's
 * application-data folder, leaving the download settings at the defaults the struct sets.
 */
#include "rfc/RfcLocations.h"

#include "platform/ProgramPaths.h"
#include "xmlstore/ConfigReader.h"

namespace rfc {

RfcLocations rfcLocationsFromConfiguration() {
  RfcLocations locations;
  CPropertyDocument& configuration = GetConfigReader();
  configuration.GetStringList("rfcref/local/path", locations.localFolders);
  configuration.GetStringList("rfcref/remote/address", locations.remoteAddresses);
  locations.applicationDataFolder = platform::applicationDataFolder();
  return locations;
}

}  // namespace rfc
