// The code of entry points that turn exceptions into result codes (the C interface of a
// driver library, for instance): an exception caught there is swallowed into a code, so
// the raise-time check reports it (catch kind 1) although a frame catches it.
#ifndef REPORTER_CAPTURE_RESULT_CODE_BOUNDARIES_H_
#define REPORTER_CAPTURE_RESULT_CODE_BOUNDARIES_H_

#include <cstddef>
#include <cstdint>

namespace zentralog {

// Adds the code range [start, end), typically an ELF section that holds such entry
// points. Thread-safe. Adding a range again changes nothing. False when the table of
// kMaxResultCodeBoundaries is full, the range is empty or starts at 0.
bool addResultCodeBoundary(uintptr_t start, uintptr_t end);

// Removes the range added as [start, end), whose code has been unloaded; its entry can be
// used again. Thread-safe. False when there is no such range.
bool removeResultCodeBoundary(uintptr_t start, uintptr_t end);

// True when `address` lies in a range added before and not removed. Signal-safe; takes
// no lock.
bool isResultCodeBoundary(uintptr_t address);

inline constexpr size_t kMaxResultCodeBoundaries = 32;

}  // namespace zentralog

#endif  // REPORTER_CAPTURE_RESULT_CODE_BOUNDARIES_H_
