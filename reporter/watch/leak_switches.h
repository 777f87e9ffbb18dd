// The leak-detection switches: byte 14 of a module's options block, or of the main
// module's block when byte 15 says so.
#ifndef REPORTER_WATCH_LEAK_SWITCHES_H_
#define REPORTER_WATCH_LEAK_SWITCHES_H_

#include <cstdint>
#include <string>

namespace zentralog {

struct ZentraOptionsBlock;

struct LeakSwitches {
  bool detection = false;  // bit 0
  bool mergeSons = false;  // bit 1: allocations made while an object is constructed join it
  bool freeLeaks = false;  // bit 3: leaked blocks are freed after the report
  bool checks = false;     // bit 4: overruns and double frees are reported when found

  static LeakSwitches fromByte(std::uint8_t byte);
};

// The switches of a module with block `own` (null when it has none) in a process whose
// main module has block `main` (null when none, or when the module is the main module):
// when byte 15 of `own` is not 0 and `main` is given, byte 14 of `main` counts. All off
// without a block.
LeakSwitches leakSwitchesOf(const ZentraOptionsBlock* own, const ZentraOptionsBlock* main);

// The switches of the module file `ownFile`, with `mainFile` the main module's file (the
// same file for the main module). A block counts only when it reads as a valid block.
LeakSwitches readLeakSwitches(const std::string& ownFile, const std::string& mainFile);

}  // namespace zentralog

#endif  // REPORTER_WATCH_LEAK_SWITCHES_H_
