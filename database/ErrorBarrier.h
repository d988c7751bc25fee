#pragma once
// Runs one database operation and turns any error it raises into the operation's
// failure result. The message is dropped: the file back end reports nothing to the user.

#include <exception>
#include <utility>

namespace database {

template <typename Result, typename Work>
Result orFailure(Result failure, Work&& work) noexcept {
  try {
    return std::forward<Work>(work)();
  } catch (...) {
    return failure;
  }
}

template <typename Work>
void ignoringFailure(Work&& work) noexcept {
  try {
    std::forward<Work>(work)();
  } catch (...) {
  }
}

}  // namespace database
