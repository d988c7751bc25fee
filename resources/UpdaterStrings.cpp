/*
 * Looks up the updater's English texts by id in one constant hash table and returns each as a
 * fresh string, with placeholders such as %s and %d still unfilled.
 */
#include "resources/UpdaterStrings.h"

#include <unordered_map>

namespace updres {

std::string loadUpdaterString(int id) {
  // Built once, on the first call, and thread-safe under C++11 static initialisation; the values
  // point at string literals, which outlive every caller.
  static const std::unordered_map<int, const char*> table = {
      {IDS_NO_FILE_LIST, "Cannot find file list, and cannot update."},
      {IDS_UPDATE_COMPLETED, "Updating completed."},
      {IDS_FILE_NAME, "File Name"},
      {IDS_FILE_SIZE, "File Size(Byte)"},
      {IDS_NEW_VERSION_BALLOON, "New version is detected, please click \"OK\" if you want to update now."},
      {IDS_GROUP, "Group"},
      {IDS_DATE_TIME, "DateTime"},
      {IDS_CONFIRM_ROLLBACK, "Are you sure to rollback to group %s which is backuped by %s ?"},
      {IDS_ROLLBACK_COMPLETED, "Rollback completed."},
      {IDS_TOTAL_PROGRESS, "Total progress:"},
      {IDS_DOWNLOADING, "Downloading %s..."},
      {IDS_NEW_VERSIONS_COUNT, "%d new version softwares are detected."},
      {IDS_UPDATE_NOW, "Update now?"},
      {IDS_DOWNLOAD_PROGRESS, "Download progress"},
      {IDS_SOME_ITEMS_FAILED, "Several update items are failed."},
      {IDS_NEW_VERSION_OF, "New version of %s is detected, do you want to update now?"},
      {IDS_ABOUT, "&About..."},
  };
  const auto found = table.find(id);
  // The end check must precede the dereference: 134, a gap in the ids, gives an empty string.
  return found == table.end() ? std::string() : std::string(found->second);
}

}  // namespace updres
