/*
 * Scans the frame's exception table: the header gives the type table base and the call-site table,
 * the record covering `ip` gives an action chain, and each action is a catch clause or an
 * exception specification. A failed read, or a type filter without a type table, gives
 * kUnreadable.
 */
#include "reporter/capture/lsda_reader.h"

#include <cstring>

#include "reporter/capture/dwarf_pointer_reader.h"

namespace zentralog {

namespace {

// The encoding byte that marks a header field as absent.
constexpr uint8_t kOmit = 0xff;
bool catchTypeMatches(const std::type_info* catchType, const std::type_info& thrownType,
                      void* thrownObject) {
  // A pointer is caught by value: the catch clause compares against the pointer itself.
  void* adjusted = thrownType.__is_pointer_p() ? *static_cast<void**>(thrownObject) : thrownObject;
  return catchType->__do_catch(&thrownType, &adjusted, 1);
}

// The type table entry `index` (1-based) counted backwards from `typeTableBase`.
const std::type_info* typeTableEntry(const uint8_t* typeTableBase, uint8_t encoding, uint64_t index,
                                     bool& ok) {
  // An encoding whose width is unknown gives size 0, so the entry cannot be located.
  const size_t size = DwarfPointerReader::encodedSize(encoding);
  if (size == 0) {
    ok = false;
    return nullptr;
  }
  // Entries lie below the base: with 4-byte entries, index 2 starts 8 bytes before it.
  DwarfPointerReader entry{typeTableBase - index * size};
  const uintptr_t value = entry.encoded(encoding);
  ok = entry.ok;
  return reinterpret_cast<const std::type_info*>(value);
}

// True when the exception specification at `specOffset` lists a type that matches.
bool specificationAllows(const uint8_t* typeTableBase, uint8_t encoding, int64_t specOffset,
                         const std::type_info& thrownType, void* thrownObject, bool& ok) {
  // A negative filter is a 1-based byte offset past the base: -1 starts the list at the base, -3
  // two bytes past it; the list of ULEB type indices ends at a 0.
  DwarfPointerReader list{typeTableBase + (-specOffset - 1)};
  while (uint64_t index = list.uleb()) {
    const std::type_info* type = typeTableEntry(typeTableBase, encoding, index, ok);
    if (!ok) {
      return false;
    }
    if (type != nullptr && catchTypeMatches(type, thrownType, thrownObject)) {
      return true;
    }
  }
  return false;
}

}  // namespace

LsdaFrameVerdict classifyLsdaFrame(const uint8_t* lsda, uintptr_t regionStart, uintptr_t ip,
                                   const std::type_info& thrownType, void* thrownObject) {
  DwarfPointerReader c{lsda};
  const uint8_t landingPadBaseEncoding = *c.p++;
  if (landingPadBaseEncoding != kOmit) {
    // Read only to move the cursor past it; the verdict does not need the landing pad base.
    c.encoded(landingPadBaseEncoding);
  }
  const uint8_t typeEncoding = *c.p++;
  const uint8_t* typeTableBase = nullptr;
  if (typeEncoding != kOmit) {
    const uint64_t offset = c.uleb();
    // The offset counts from just past itself to the base that type indices count backwards from.
    typeTableBase = c.p + offset;
  }
  const uint8_t callSiteEncoding = *c.p++;
  const uint64_t callSiteTableLength = c.uleb();
  const uint8_t* actionTable = c.p + callSiteTableLength;
  if (!c.ok) {
    return LsdaFrameVerdict::kUnreadable;
  }

  while (c.p < actionTable) {
    const uintptr_t start = c.encoded(callSiteEncoding);
    const uintptr_t length = c.encoded(callSiteEncoding);
    const uintptr_t landingPad = c.encoded(callSiteEncoding);
    const uint64_t action = c.uleb();
    if (!c.ok) {
      return LsdaFrameVerdict::kUnreadable;
    }
    // The records are sorted by start: once past the instruction, it is in no record.
    if (ip < regionStart + start) {
      break;
    }
    if (ip >= regionStart + start + length) {
      continue;
    }
    // No landing pad means nothing runs in this frame; action 0 means cleanups only, so the
    // exception goes on.
    if (landingPad == 0 || action == 0) {
      return LsdaFrameVerdict::kPasses;
    }
    // Action offsets are 1-based: action 1 is the first byte of the action table.
    DwarfPointerReader record{actionTable + action - 1};
    for (;;) {
      const int64_t filter = record.sleb();
      const uint8_t* displacementAt = record.p;
      const int64_t displacement = record.sleb();
      bool ok = true;
      if (filter > 0) {
        if (typeTableBase == nullptr) {
          return LsdaFrameVerdict::kUnreadable;
        }
        const std::type_info* type =
            typeTableEntry(typeTableBase, typeEncoding, static_cast<uint64_t>(filter), ok);
        if (!ok) {
          return LsdaFrameVerdict::kUnreadable;
        }
        // A null type entry is how a catch-all clause is recorded.
        if (type == nullptr) {
          return LsdaFrameVerdict::kCatchAll;
        }
        if (catchTypeMatches(type, thrownType, thrownObject)) {
          return LsdaFrameVerdict::kCatchByClass;
        }
      } else if (filter < 0) {
        if (typeTableBase == nullptr) {
          return LsdaFrameVerdict::kUnreadable;
        }
        const bool allowed =
            specificationAllows(typeTableBase, typeEncoding, filter, thrownType, thrownObject, ok);
        if (!ok) {
          return LsdaFrameVerdict::kUnreadable;
        }
        if (!allowed) {
          return LsdaFrameVerdict::kTerminate;
        }
      }
      // Displacement 0 ends the chain with no clause taking the exception; a filter of 0 (a
      // cleanup) also reaches here.
      if (displacement == 0) {
        return LsdaFrameVerdict::kPasses;
      }
      // The next action is counted from where the displacement field began, which is why that
      // position was kept before reading it.
      record.p = displacementAt + displacement;
    }
  }
  // Reached when no record covers the instruction.
  return LsdaFrameVerdict::kTerminate;
}

}  // namespace zentralog
