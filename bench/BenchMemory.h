#pragma once
// Memory figures of this process as the kernel tells them. The resident anonymous memory counts
// the heap and the blocks the program maps on its own alike (the sheet's cell block is one), which
// malloc's own figures leave out.
#include <fstream>
#include <string>

namespace benchmem {

// A "Key: 1234 kB" line of /proc/self/status in bytes; 0 when missing.
inline double StatusBytes(const std::string& Key) {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == Key) {
      double kb = 0;
      status >> kb;
      return kb * 1024;
    }
    status.ignore(1 << 10, '\n');
  }
  return 0;
}

// Starts the kernel's peak of resident memory afresh.
inline void ResetPeakRss() { std::ofstream("/proc/self/clear_refs") << "5"; }
// The peak of resident memory since the last reset.
inline double PeakRss() { return StatusBytes("VmHWM:"); }
// Resident memory now.
inline double Resident() { return StatusBytes("VmRSS:"); }
// Anonymous memory resident now.
inline double AnonResident() { return StatusBytes("RssAnon:"); }

}  // namespace benchmem
