#pragma once
// How much the process's resident memory rose to at most since a mark: the kernel's
// high-water mark is reset to the current size, so each measurement starts afresh.

#include <fstream>
#include <malloc.h>
#include <string>

namespace bench {

// A field of /proc/self/status in kB, or 0.
inline long statusKilobytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  return 0;
}

class PeakMemory {
 public:
  PeakMemory() {
    ::malloc_trim(0);  // what earlier measurements freed is not counted as room
    std::ofstream("/proc/self/clear_refs") << "5";
    m_start = statusKilobytes("VmRSS");
  }
  // Megabytes above the mark at the highest point so far.
  double peakMegabytes() const { return static_cast<double>(statusKilobytes("VmHWM") - m_start) / 1024.0; }

 private:
  long m_start = 0;
};

}  // namespace bench
