#pragma once
// Factories of the updater's window test classes.

#include <QObject>

#include <memory>

namespace updatertest {

std::unique_ptr<QObject> makeListBoxXTest();
std::unique_ptr<QObject> makeListCtrlXTest();
std::unique_ptr<QObject> makeRollbackDlgTest();
std::unique_ptr<QObject> makePromptDialogTest();
std::unique_ptr<QObject> makeUpdaterDlgTest();

}  // namespace updatertest
