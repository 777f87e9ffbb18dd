// libFuzzer target for the four debug-information readers: the embedded debug-data stream,
// map text, binary JCL data and TD32 data. The first byte picks the reader.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "reporter/debuginfo/bin_debug_scanner.h"
#include "reporter/debuginfo/code_location.h"
#include "reporter/debuginfo/embedded_debug_data.h"
#include "reporter/debuginfo/map_scanner.h"
#include "reporter/debuginfo/td32_info_parser.h"

namespace {

// Base address given to the embedded stream; case 0 probes addresses starting 0x1000 above it,
// where the stream tests put unit offset 0.
constexpr std::uintptr_t kHandle = 0x10000;

// Calls every lookup of the reader at six fixed offsets, from 0 to the largest 32-bit value, and
// ignores the results; a run only fails if a query crashes.
void lookUp(const zentralog::TZLDebugInfoReader& reader) {
  for (const std::uint32_t offset : {0u, 0x10u, 0x100u, 0x117u, 0x1000u, 0xFFFFFFFFu}) {
    reader.UnitNameAt(offset);
    reader.UnitStartAt(offset);
    reader.ProcedureNameAt(offset);
    reader.LineNumberAt(offset);
    reader.SourceNameAt(offset);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Three header bytes are needed: the reader selector and two version bytes. Everything after
  // them is the data handed to the reader.
  if (size < 3) {
    return 0;
  }
  const std::span<const std::uint8_t> input(data + 3, size - 3);
  switch (data[0] % 4) {
    case 0: {
      // Little-endian from bytes 1 and 2; for example 0x76, 0x17 gives 0x1776 = 6006.
      const auto version = static_cast<std::uint16_t>(data[1] | (data[2] << 8));
      // Bit 0 of data[1] is also bit 0 of the version, so the fourth argument follows the
      // version's parity. The password is always empty.
      const zentralog::EmbeddedDebugData stream{input, version, "", (data[1] & 1) != 0, kHandle};
      zentralog::EmbeddedUnitIndex index;
      index.build(stream);
      // Seventeen probes, at offsets 0x00 to 0x1F0 in steps of 0x1F. Each probe runs once by
      // walking the stream and once through the index, with no code reader.
      for (std::uintptr_t offset = 0; offset < 0x200; offset += 0x1F) {
        zentralog::TCodeLocation location;
        zentralog::locateInEmbeddedData(stream, kHandle + 0x1000 + offset, nullptr, location);
        zentralog::locateInEmbeddedData(stream, kHandle + 0x1000 + offset, nullptr, location,
                                        &index);
      }
      break;
    }
    case 1:
      lookUp(zentralog::TZLMapScanner(std::string(input.begin(), input.end())));
      break;
    case 2:
      lookUp(zentralog::TZLBinDebugScanner(input));
      break;
    default:
      if (zentralog::TZLTD32InfoParser::IsTD32DebugInfoValid(input)) {
        lookUp(zentralog::TZLTD32InfoParser(input));
      }
      lookUp(zentralog::TZLTD32InfoParser(input));
      break;
  }
  return 0;
}
