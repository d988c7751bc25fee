#pragma once
// The questions and texts the tree panes share.

#include <QString>

namespace panes {

// A delete command's question box: Yes/No with No as the default; true for Yes.
bool confirmDeletion(const QString& text);

// The string-table text with "%s" replaced by the title. Plain substitution: a title is
// never read as a format.
QString withTitle(int stringId, const QString& title);

}  // namespace panes
