// Reading one frame's language-specific data area (the C++ exception table that g++
// emits for a function) to tell what that frame does with a thrown exception.
#ifndef REPORTER_CAPTURE_LSDA_READER_H_
#define REPORTER_CAPTURE_LSDA_READER_H_

#include <cstdint>
#include <typeinfo>

namespace zentralog {

enum class LsdaFrameVerdict : uint8_t {
  // The frame lets the exception pass (no entry with a landing pad, cleanups only, or
  // no clause matches).
  kPasses,
  // A `catch (...)` clause takes it.
  kCatchAll,
  // A typed clause whose type matches the thrown type takes it.
  kCatchByClass,
  // The unwinder would call std::terminate here: the instruction lies outside the
  // call-site table (how g++ encodes `noexcept`) or an exception specification rejects
  // the type.
  kTerminate,
  // The table uses an encoding this reader does not know; the caller treats the frame
  // as passing.
  kUnreadable,
};

// Classifies the frame whose code starts at `regionStart` and is executing the
// instruction at `ip` (already adjusted to lie inside the call). `thrownObject` is the
// address of the thrown object. Reads only the table; signal-safe.
LsdaFrameVerdict classifyLsdaFrame(const uint8_t* lsda, uintptr_t regionStart, uintptr_t ip,
                                   const std::type_info& thrownType, void* thrownObject);

}  // namespace zentralog

#endif  // REPORTER_CAPTURE_LSDA_READER_H_
