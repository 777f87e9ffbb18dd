/*
 * Turns an absolute address into a code offset in the module and answers a location query by
 * running the reader's lookups at that offset; only a found unit name makes the query succeed,
 * while the other fields may stay empty or zero.
 */
#include "reporter/debuginfo/debug_info_source.h"

#include "reporter/debuginfo/zentra_module_info.h"

namespace zentralog {

std::optional<std::uint32_t> TZLDebugInfoSource::AddressToOffset(std::uintptr_t address) const {
  // Offsets count from the page after the module's handle; e.g. handle 0x400000 and address
  // 0x401234 give offset 0x234.
  constexpr std::uintptr_t kFirstSectionOffset = 0x1000;
  const std::uintptr_t first = module_.handle() + kFirstSectionOffset;
  if (address < first || address - first > UINT32_MAX) {
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(address - first);
}

bool TZLDebugInfoSource::Locate(std::uintptr_t address, TZLLocationInfo& location) const {
  const std::optional<std::uint32_t> offset = AddressToOffset(address);
  if (!offset || !HasData()) {
    return false;
  }
  const TZLDebugInfoReader& lookups = reader();
  std::string unit = lookups.UnitNameAt(*offset);
  if (unit.empty()) {
    return false;
  }
  location.address = address;
  location.unitName = std::move(unit);
  const std::optional<NameAtOffset> procedure = lookups.ProcedureNameAt(*offset);
  location.procedureName = procedure ? procedure->name : std::string();
  // Without a procedure the distance is 0, so both line lookups below hit the same offset and
  // linesFromProcedureStart comes out 0.
  const std::uint32_t distance = procedure ? procedure->distance : 0;
  location.lineNumber = lookups.LineNumberAt(*offset).line;
  location.sourceName = lookups.SourceNameAt(*offset);
  location.source = this;
  // Line numbers of damaged files may be far apart: wrap instead of overflowing.
  location.linesFromProcedureStart = static_cast<std::int32_t>(
      std::int64_t{location.lineNumber} - lookups.LineNumberAt(*offset - distance).line);
  return true;
}

}  // namespace zentralog
