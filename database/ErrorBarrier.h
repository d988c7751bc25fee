#pragma once
// Runs one database operation and turns any error it raises into the operation's
// failure result. orFailure drops the message (the file back end reports nothing to the
// user); orReportedFailure hands it on.

#include <exception>
#include <string>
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

namespace database {

// As orFailure, but the text of the error goes to `report` (a callable taking the text)
// before the failure result is given.
template <typename Result, typename Report, typename Work>
Result orReportedFailure(Result failure, Report&& report, Work&& work) noexcept {
  try {
    return std::forward<Work>(work)();
  } catch (const std::exception& error) {
    report(std::string(error.what()));
  } catch (...) {
    report(std::string("Unknown error"));
  }
  return failure;
}

template <typename Report, typename Work>
void ignoringReportedFailure(Report&& report, Work&& work) noexcept {
  orReportedFailure(0, std::forward<Report>(report), [&] {
    std::forward<Work>(work)();
    return 0;
  });
}

}  // namespace database
