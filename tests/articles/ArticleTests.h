#pragma once
// The test classes of the article pane program, run one after the other by its main.

class QObject;

namespace articletest {
QObject* makeArticleTreeViewTest();
QObject* makeSearchResultViewTest();
QObject* makeOfficeTreeCtrlTest();
}  // namespace articletest
