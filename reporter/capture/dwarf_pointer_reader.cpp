/*
 * Decodes unwinder-table numbers and pointers by moving a raw cursor forward with no bounds check.
 * Fixed-width forms are copied with memcpy and LEB128 forms are read byte by byte. The pc-relative
 * and indirect adjustments come after that, and an unknown form clears `ok` and gives 0.
 */
#include "reporter/capture/dwarf_pointer_reader.h"

namespace zentralog {

namespace {

constexpr uint8_t kIndirect = 0x80;
constexpr uint8_t kFormatMask = 0x0f;
constexpr uint8_t kApplicationMask = 0x70;
constexpr uint8_t kAbsolute = 0x00;
constexpr uint8_t kPcRelative = 0x10;

}  // namespace

uint64_t DwarfPointerReader::leb(bool isSigned) {
  uint64_t value = 0;
  unsigned shift = 0;
  uint8_t byte;
  do {
    byte = *p++;
    // Bits past the 64th are dropped, but every continuation byte is still read, so the cursor
    // ends up after the whole number.
    if (shift < 64) {
      value |= static_cast<uint64_t>(byte & 0x7f) << shift;
    }
    shift += 7;
  } while (byte & 0x80);
  // Sign-extends from bit 6 of the last byte: the single byte 0x7f leaves shift at 7 and gives -1.
  if (isSigned && shift < 64 && (byte & 0x40)) {
    value |= ~uint64_t{0} << shift;
  }
  return value;
}

uintptr_t DwarfPointerReader::encoded(uint8_t encoding) {
  const uint8_t* start = p;
  uint64_t value = 0;
  switch (encoding & kFormatMask) {
    // 0x00 is the pointer-sized form, and 0x04 and 0x0c are the 8-byte forms; all three read 8
    // bytes, which matches encodedSize.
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
  // A zero is how a table says "none" (the type entry of `catch (...)`).
  if (value == 0) {
    return 0;
  }
  switch (encoding & kApplicationMask) {
    case kAbsolute:
      break;
    case kPcRelative:
      // Relative to the address of the encoded field itself, which is saved before the read moves
      // `p`.
      value += reinterpret_cast<uintptr_t>(start);
      break;
    default:
      ok = false;
      return 0;
  }
  if (encoding & kIndirect) {
    std::memcpy(&value, reinterpret_cast<const void*>(value), sizeof value);
  }
  return value;
}

size_t DwarfPointerReader::encodedSize(uint8_t encoding) {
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

}  // namespace zentralog
