#include "database/ErrorSink.h"

#include <utility>

namespace database {

namespace {

ErrorSink& defaultSink() {
  static ErrorSink sink;
  return sink;
}

}  // namespace

void setDefaultErrorSink(ErrorSink sink) { defaultSink() = std::move(sink); }

void reportToDefaultErrorSink(const std::string& text) noexcept {
  try {
    if (defaultSink()) defaultSink()(text);
  } catch (...) {
    // A sink that fails cannot be told about it; the operation's result still says it failed.
  }
}

}  // namespace database
