/*
 * Turns a module's leak-switch byte into four flags and chooses whose byte counts: the module's
 * own, or the main module's when its own block sets leakFromMainModule and the main block was
 * read.
 */
#include "reporter/watch/leak_switches.h"

#include <optional>

#include "reporter/config/options_block.h"

namespace zentralog {

// Bits 2 and 5 to 7 are ignored, so 0x19 gives detection, freeLeaks and checks, but not mergeSons.
LeakSwitches LeakSwitches::fromByte(std::uint8_t byte) {
  LeakSwitches switches;
  switches.detection = (byte & 0x01) != 0;
  switches.mergeSons = (byte & 0x02) != 0;
  switches.freeLeaks = (byte & 0x08) != 0;
  switches.checks = (byte & 0x10) != 0;
  return switches;
}

LeakSwitches leakSwitchesOf(const ZentraOptionsBlock* own, const ZentraOptionsBlock* main) {
  if (own == nullptr) {
    return {};
  }
  if (own->leakFromMainModule != 0 && main != nullptr) {
    return LeakSwitches::fromByte(main->leakSwitches);
  }
  return LeakSwitches::fromByte(own->leakSwitches);
}

LeakSwitches readLeakSwitches(const std::string& ownFile, const std::string& mainFile) {
  const std::optional<ZentraOptionsBlock> own =
      readModuleOptionsBlock(ownFile, BlockParts::kOptionsOnly);
  // A missing block, or the main module itself, needs no second read.
  if (!own || ownFile == mainFile) {
    return leakSwitchesOf(own ? &*own : nullptr, nullptr);
  }
  const std::optional<ZentraOptionsBlock> main =
      readModuleOptionsBlock(mainFile, BlockParts::kOptionsOnly);
  return leakSwitchesOf(&*own, main ? &*main : nullptr);
}

}  // namespace zentralog
