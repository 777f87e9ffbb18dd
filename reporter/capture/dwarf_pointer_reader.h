// Reading the numbers and pointers of the unwinder's tables (exception tables, frame
// descriptions) in their DWARF encodings.
#ifndef REPORTER_CAPTURE_DWARF_POINTER_READER_H_
#define REPORTER_CAPTURE_DWARF_POINTER_READER_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zentralog {

// A cursor over table bytes that the unwinder vouches for (there is no end to check
// against). Values read after `ok` is cleared are 0. Signal-safe.
struct DwarfPointerReader {
  const uint8_t* p;
  bool ok = true;

  template <typename T>
  T fixed() {
    T value;
    std::memcpy(&value, p, sizeof value);
    p += sizeof value;
    return value;
  }

  uint64_t uleb() { return leb(/*isSigned=*/false); }
  int64_t sleb() { return static_cast<int64_t>(leb(/*isSigned=*/true)); }

  // Reads a pointer in the unwinder's encoding `encoding` (absolute or pc-relative,
  // optionally indirect). Data- and text-relative bases, which g++ does not use on
  // x86-64, clear `ok`. A stored zero stays zero whatever the encoding.
  uintptr_t encoded(uint8_t encoding);

  // Bytes a pointer takes in `encoding`; 0 for the variable-length forms.
  static size_t encodedSize(uint8_t encoding);

 private:
  // Reads a LEB128 number; a signed one is sign-extended from its last byte.
  uint64_t leb(bool isSigned);
};

}  // namespace zentralog

#endif  // REPORTER_CAPTURE_DWARF_POINTER_READER_H_
