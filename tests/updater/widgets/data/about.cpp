// A stand-in for the outside About library: ShowAbout() appends a line to the file that
// QV_ABOUT_MARKER names, so a test can see that it was called.
#include <cstdio>
#include <cstdlib>

extern "C" __attribute__((visibility("default"))) void ShowAbout() {
  const char* marker = std::getenv("QV_ABOUT_MARKER");
  if (!marker) return;
  if (FILE* out = std::fopen(marker, "a")) {
    std::fputs("ShowAbout\n", out);
    std::fclose(out);
  }
}
