#pragma once
// The test classes that run on the book pane rig, each made by its own test file.

#include <memory>

class QObject;

namespace booktest {
std::unique_ptr<QObject> makeBookTreeViewTest();
std::unique_ptr<QObject> makeBookEditingTest();
std::unique_ptr<QObject> makeBookOpeningTest();
std::unique_ptr<QObject> makeBookImportTest();
std::unique_ptr<QObject> makeBookFilesTest();
}  // namespace booktest
