/*
 * Keeps one process-wide presenter behind a mutex and passes each box to it, falling back to
 * stderr.
 */
#include "updater/UserBoxes.h"

#include <cstdio>
#include <mutex>

namespace updater {

namespace {
std::mutex g_mutex;
BoxPresenter g_presenter;
}  // namespace

void setBoxPresenter(BoxPresenter presenter) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_presenter = std::move(presenter);
}

BoxAnswer showBox(const BoxRequest& request) {
  // Called on a copy after unlocking, so a box awaiting its answer does not block other threads.
  BoxPresenter presenter;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    presenter = g_presenter;
  }
  if (presenter) return presenter(request);
  std::fprintf(stderr, "%s\n", request.text.c_str());
  return request.buttons == BoxButtons::YesNo ? BoxAnswer::No : BoxAnswer::Ok;
}

}  // namespace updater
