// Access to the code bytes of a module, for checks that look at instructions.
#ifndef REPORTER_DEBUGINFO_CODE_READER_H_
#define REPORTER_DEBUGINFO_CODE_READER_H_

#include <cstdint>
#include <span>

namespace zentralog {

// Reads code bytes at an address of a module: from the running process for a loaded
// module, from the file for a module that is only inspected.
class CodeReader {
 public:
  virtual ~CodeReader() = default;

  // Copies out.size() bytes from `address`; false when any of them is unreadable (the
  // caller then treats the bytes as unknown).
  virtual bool readCode(std::uintptr_t address, std::span<std::uint8_t> out) const = 0;
};

}  // namespace zentralog

#endif  // REPORTER_DEBUGINFO_CODE_READER_H_
