#pragma once
// String-table lookup for the window layer, and the pieces of the table's compound texts.

#include <QString>

namespace framework {

// The string `id` of the string table; empty when there is none.
QString loadString(int id);

// The string-table entry `id` split at "\n" into its fields; field `index` or "" when
// missing. Command prompts: field 0 is the status-bar text, field 1 the tooltip.
QString stringField(int id, int index);

// A command's prompt: the status-bar text and the tooltip.
inline QString statusTipOf(int commandId) { return stringField(commandId, 0); }
inline QString toolTipOf(int commandId) { return stringField(commandId, 1); }

// The product title shown in window titles and message boxes.
QString applicationTitle();

}  // namespace framework
