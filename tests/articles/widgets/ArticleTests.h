#pragma once
// The test classes that run on the article pane rig (the article pane program and the
// shared pane pieces' program), each made by its own test file.

#include <memory>

class QObject;

namespace articletest {
std::unique_ptr<QObject> makeArticleTreeViewTest();
std::unique_ptr<QObject> makeSearchResultViewTest();
std::unique_ptr<QObject> makeOfficeTreeCtrlTest();
}  // namespace articletest
