#pragma once
// The updater's own string table and its ids. Its numbers overlap the main program's
// table (res::), whose entries mean other things, so it has a namespace of its own.

#include <string>

namespace updres {

enum UpdaterStringId : int {
  IDS_NO_FILE_LIST = 130,
  IDS_UPDATE_COMPLETED = 131,
  IDS_FILE_NAME = 132,
  IDS_FILE_SIZE = 133,
  IDS_NEW_VERSION_BALLOON = 135,
  IDS_GROUP = 136,
  IDS_DATE_TIME = 137,
  IDS_CONFIRM_ROLLBACK = 138,  // two %s: the group id and its date text
  IDS_ROLLBACK_COMPLETED = 139,
  IDS_TOTAL_PROGRESS = 140,
  IDS_DOWNLOADING = 141,
  IDS_NEW_VERSIONS_COUNT = 142,  // %d: the number of products
  IDS_UPDATE_NOW = 143,
  IDS_DOWNLOAD_PROGRESS = 144,
  IDS_SOME_ITEMS_FAILED = 145,
  IDS_NEW_VERSION_OF = 146,
  IDS_ABOUT = 2000,
};

// The text of the updater's string `id`; "" when the table has no such entry.
std::string loadUpdaterString(int id);

}  // namespace updres
