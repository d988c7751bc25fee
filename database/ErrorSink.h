#pragma once
// Where the database layer sends the text of a failure that the user should see. The
// program points the process-wide default at its message box once at start-up; tests
// install a recorder. A back end may also be given a sink of its own.

#include <functional>
#include <string>

namespace database {

using ErrorSink = std::function<void(const std::string& text)>;
// A plain function taking a failure's text, such as reportToDefaultErrorSink: what the
// program hands to code loaded from a module, so that the module keeps no default of its own.
using ErrorReport = void (*)(const std::string& text) noexcept;

// Replaces the process-wide default (an empty sink drops every text).
void setDefaultErrorSink(ErrorSink sink);

// Hands the text to the process-wide default, if one is set. Never throws.
void reportToDefaultErrorSink(const std::string& text) noexcept;

}  // namespace database
