#pragma once
// Where the scripts of actions are written: a folder only this user can enter, below the
// system's temporary folder ("<tmp>/updater-scripts-<uid>", mode 0700), with one folder
// per updater process in it. Scripts never land in a product's installation folder, and
// the script of an action that is not waited for, which stays until its interpreter
// ends, is found and removed by a later updater once its process is gone.

#include <filesystem>
#include <system_error>

namespace updater {

// This process's script folder, made when missing. Empty, with ec, when it cannot be
// made, or when the user folder is not a folder of this user that no one else may enter.
std::filesystem::path scriptFolder(std::error_code& ec);

// Removes the script folders of updater processes that have ended.
void removeStaleScripts();

}  // namespace updater
