// Lookup of a code address in a module's embedded debug-data stream (the stream that the
// build step stores in the module's options block).
#ifndef REPORTER_DIAG_EMBEDDED_DEBUG_DATA_H_
#define REPORTER_DIAG_EMBEDDED_DEBUG_DATA_H_

#include <cstdint>
#include <span>
#include <string_view>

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

// Finds `address` in the stream. On a hit fills result's detail (dlLine), address, unit,
// class, procedure, line and lines from procedure start, and returns true; otherwise leaves
// `result` untouched. Only the unit that covers the address is decoded; the others are
// skipped by their stored length. Damaged or truncated streams end the walk without a hit
// for the damaged part. `code` (may be null) reads procedure prologues. Sets the
// process-wide cipher password; not thread-safe.
bool locateInEmbeddedData(const EmbeddedDebugData& data, std::uintptr_t address,
                          const CodeReader* code, TCodeLocation& result);

// Whether the code at a procedure's start sets up a frame: push rbp; mov rbp,rsp (its
// 32-bit form as well, and after an endbr64) or a push rbx. Unreadable bytes count as no.
bool startsWithFramePrologue(const CodeReader* code, std::uintptr_t address);

}  // namespace zentralog

#endif  // REPORTER_DIAG_EMBEDDED_DEBUG_DATA_H_
