/*
 * Decides what a C++ function frame does with an exception in flight by walking the frame's
 * exception table (the language-specific data area of the Itanium ABI) as the personality routine
 * would. classifyLsdaFrame reads the header, scans the call-site records for the one covering
 * `ip`, and follows that record's chain of actions. Each catch filter is resolved through the type
 * table and tested with the runtime's own __do_catch; each exception specification is tested
 * through specificationAllows. Cursor does all the decoding and clears `ok` on any encoding it
 * cannot read, which the callers turn into kUnreadable.
 */
#include "reporter/core/lsda_reader.h"

#include <cstring>

namespace zl {

namespace {

constexpr uint8_t kOmit = 0xff;
constexpr uint8_t kIndirect = 0x80;
constexpr uint8_t kFormatMask = 0x0f;
constexpr uint8_t kApplicationMask = 0x70;
constexpr uint8_t kAbsolute = 0x00;
constexpr uint8_t kPcRelative = 0x10;

// A cursor over the table. Reading stops being valid once `ok` is cleared.
struct Cursor {
  const uint8_t* p;
  bool ok = true;

  // The value is copied with memcpy so that unaligned table bytes can be read, and the cursor
  // moves past it.
  template <typename T>
  T fixed() {
    T value;
    std::memcpy(&value, p, sizeof value);
    p += sizeof value;
    return value;
  }

  // Reads a LEB128 number; a signed one is sign-extended from its last byte.
  uint64_t leb(bool isSigned) {
    uint64_t value = 0;
    unsigned shift = 0;
    uint8_t byte;
    do {
      byte = *p++;
      // Groups past bit 64 are still consumed but dropped, so an overlong number leaves the cursor
      // after its last byte.
      if (shift < 64) {
        value |= static_cast<uint64_t>(byte & 0x7f) << shift;
      }
      shift += 7;
    } while (byte & 0x80);
    // For the single byte 0x7f, the shift ends at 7 and bit 6 is set, so every higher bit is
    // filled and the result is -1.
    if (isSigned && shift < 64 && (byte & 0x40)) {
      value |= ~uint64_t{0} << shift;
    }
    return value;
  }
  uint64_t uleb() { return leb(false); }
  int64_t sleb() { return static_cast<int64_t>(leb(true)); }

  // Reads a value in the unwinder's pointer encoding `encoding`. Data-relative and
  // text-relative bases are not used by g++ on x86-64 and clear `ok`.
  uintptr_t encoded(uint8_t encoding) {
    const uint8_t* start = p;
    uint64_t value = 0;
    // On x86-64 each of these three formats reads eight bytes.
    switch (encoding & kFormatMask) {
      case 0x00:
      case 0x04:
      case 0x0c:
        value = fixed<uint64_t>();
        break;
      case 0x01:
        value = uleb();
        break;
      case 0x02:
        value = fixed<uint16_t>();
        break;
      case 0x03:
        value = fixed<uint32_t>();
        break;
      case 0x09:
        value = static_cast<uint64_t>(sleb());
        break;
      case 0x0a:
        value = static_cast<uint64_t>(static_cast<int64_t>(fixed<int16_t>()));
        break;
      case 0x0b:
        value = static_cast<uint64_t>(static_cast<int64_t>(fixed<int32_t>()));
        break;
      default:
        ok = false;
        return 0;
    }
    // A zero stays zero whatever the encoding: it is how the table says "none" (the
    // type entry of `catch (...)`).
    if (value == 0) {
      return 0;
    }
    switch (encoding & kApplicationMask) {
      case kAbsolute:
        break;
      case kPcRelative:
        // The value is relative to the address of its own first byte, which `start` kept before
        // reading.
        value += reinterpret_cast<uintptr_t>(start);
        break;
      default:
        ok = false;
        return 0;
    }
    // An indirect value is the address of a slot holding the real pointer, so it is read through
    // once.
    if (encoding & kIndirect) {
      std::memcpy(&value, reinterpret_cast<const void*>(value), sizeof value);
    }
    return value;
  }
};

// Entry width is needed to index the type table. The LEB128 formats have no fixed width and give
// 0, which typeTableEntry treats as unreadable.
size_t encodedSize(uint8_t encoding) {
  switch (encoding & kFormatMask) {
    case 0x00:
    case 0x04:
    case 0x0c:
      return 8;
    case 0x02:
    case 0x0a:
      return 2;
    case 0x03:
    case 0x0b:
      return 4;
    default:
      return 0;
  }
}

bool catchTypeMatches(const std::type_info* catchType, const std::type_info& thrownType,
                      void* thrownObject) {
  // A pointer is caught by value: the catch clause compares against the pointer itself.
  void* adjusted = thrownType.__is_pointer_p() ? *static_cast<void**>(thrownObject) : thrownObject;
  return catchType->__do_catch(&thrownType, &adjusted, 1);
}

// The type table entry `index` (1-based) counted backwards from `typeTableBase`.
const std::type_info* typeTableEntry(const uint8_t* typeTableBase, uint8_t encoding, uint64_t index,
                                     bool& ok) {
  const size_t size = encodedSize(encoding);
  if (size == 0) {
    ok = false;
    return nullptr;
  }
  // With 4-byte entries, index 2 is read at typeTableBase - 8.
  Cursor entry{typeTableBase - index * size};
  const uintptr_t value = entry.encoded(encoding);
  ok = entry.ok;
  return reinterpret_cast<const std::type_info*>(value);
}

// True when the exception specification at `specOffset` lists a type that matches.
bool specificationAllows(const uint8_t* typeTableBase, uint8_t encoding, int64_t specOffset,
                         const std::type_info& thrownType, void* thrownObject, bool& ok) {
  // A specification filter is negative and 1-based into the bytes at and after the type table
  // base, so -1 starts right at typeTableBase. Its list is ULEB128 type indices ending with 0.
  Cursor list{typeTableBase + (-specOffset - 1)};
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
  Cursor c{lsda};
  // The landing-pad base is read only to step over it; call-site starts are always taken relative
  // to `regionStart`.
  const uint8_t landingPadBaseEncoding = *c.p++;
  if (landingPadBaseEncoding != kOmit) {
    c.encoded(landingPadBaseEncoding);
  }
  const uint8_t typeEncoding = *c.p++;
  const uint8_t* typeTableBase = nullptr;
  if (typeEncoding != kOmit) {
    const uint64_t offset = c.uleb();
    // The type table base is measured from the byte after its offset field. Catch types lie before
    // the base, specification lists after it.
    typeTableBase = c.p + offset;
  }
  const uint8_t callSiteEncoding = *c.p++;
  const uint64_t callSiteTableLength = c.uleb();
  // The call-site table ends where the action table begins, so its length bounds the record scan
  // below.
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
    // Without a landing pad the frame runs nothing for this site; a landing pad with action 0 is
    // cleanup only. Either way the exception passes on.
    if (landingPad == 0 || action == 0) {
      return LsdaFrameVerdict::kPasses;
    }
    // Action offsets are 1-based, so action 1 is the first byte of the action table.
    Cursor record{actionTable + action - 1};
    for (;;) {
      const int64_t filter = record.sleb();
      const uint8_t* displacementAt = record.p;
      const int64_t displacement = record.sleb();
      bool ok = true;
      // A positive filter is a catch clause naming its type-table index; a null entry there is
      // catch (...).
      if (filter > 0) {
        if (typeTableBase == nullptr) {
          return LsdaFrameVerdict::kUnreadable;
        }
        const std::type_info* type =
            typeTableEntry(typeTableBase, typeEncoding, static_cast<uint64_t>(filter), ok);
        if (!ok) {
          return LsdaFrameVerdict::kUnreadable;
        }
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
      // A zero displacement ends the chain; a filter of 0 is a cleanup and moves on. The
      // displacement counts from where it was stored, hence displacementAt.
      if (displacement == 0) {
        return LsdaFrameVerdict::kPasses;
      }
      record.p = displacementAt + displacement;
    }
  }
  // An `ip` that no call-site record covers is, to the personality routine, a call that may not
  // throw, so unwinding ends in terminate.
  return LsdaFrameVerdict::kTerminate;
}

}  // namespace zl
