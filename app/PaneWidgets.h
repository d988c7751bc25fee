#pragma once
// The windows of the main frame's panes, made when a pane first shows.

class QWidget;

namespace app {

// The window of pane 106 (article tree), 107 (book tree) or 323 (search results).
QWidget* createPaneWidget(int paneId);

}  // namespace app
