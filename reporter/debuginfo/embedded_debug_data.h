// Lookup of a code address in a module's embedded debug-data stream (the stream that the
// build step stores in the module's options block).
#ifndef REPORTER_DEBUGINFO_EMBEDDED_DEBUG_DATA_H_
#define REPORTER_DEBUGINFO_EMBEDDED_DEBUG_DATA_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace zentralog {

class CodeReader;
struct TCodeLocation;

// What the walk needs of a module: its stream, the stream's format version, the password
// that deciphers names (versions from 500 on) and whether that password is the right one.
struct EmbeddedDebugData {
  std::span<const std::uint8_t> stream;
  std::uint16_t version = 0;
  std::string_view password;
  bool passwordValid = true;
  std::uintptr_t moduleHandle = 0;
};

// Where the units of a stream lie, read once, so that a lookup goes straight to the unit
// that covers an address instead of skipping every unit before it. It finds the same unit
// as the walk from the stream's start: the first, in stream order, that covers the offset.
class EmbeddedUnitIndex {
 public:
  // Reads every unit header (names are skipped, not deciphered); a damaged stream indexes
  // the units before the damage.
  void build(const EmbeddedDebugData& data);
  bool built() const { return built_; }

  // The stream position of the header of the first unit that covers the code offset.
  std::optional<std::size_t> unitCovering(std::uint64_t offset) const;

 private:
  struct Entry {
    std::uint64_t start;
    std::uint64_t end;  // one past the last byte
    std::uint32_t order;
    std::size_t headerPosition;
  };
  bool built_ = false;
  std::vector<Entry> byStart_;
  std::vector<std::uint64_t> endsSoFar_;  // the highest end among byStart_[0..i]
};

// Finds `address` in the stream. On a hit fills result's detail (dlLine), address, unit,
// class, procedure, line and lines from procedure start, and returns true; otherwise leaves
// `result` untouched. Only the unit that covers the address is decoded; the others are
// skipped by their stored length. Damaged or truncated streams end the walk without a hit
// for the damaged part. `code` (may be null) reads procedure prologues. Sets the
// process-wide cipher password; not thread-safe.
// With an `index` built over the same stream, only the covering unit is read.
bool locateInEmbeddedData(const EmbeddedDebugData& data, std::uintptr_t address,
                          const CodeReader* code, TCodeLocation& result,
                          const EmbeddedUnitIndex* index = nullptr);

// Whether the code at a procedure's start sets up a frame: push rbp; mov rbp,rsp (its
// 32-bit form as well, and after an endbr64) or a push rbx. Unreadable bytes count as no.
bool startsWithFramePrologue(const CodeReader* code, std::uintptr_t address);

}  // namespace zentralog

#endif  // REPORTER_DEBUGINFO_EMBEDDED_DEBUG_DATA_H_
