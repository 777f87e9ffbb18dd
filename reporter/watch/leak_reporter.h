// The reporter's side of the leak report: the leak groups collected into one call-stack
// list of leak rows and reported as one EMemoryLeak through the handling pipeline.
#ifndef REPORTER_WATCH_LEAK_REPORTER_H_
#define REPORTER_WATCH_LEAK_REPORTER_H_

#include <cstdint>
#include <span>
#include <string_view>

#include "reporter/watch/tracked_block.h"

namespace zentralog {

// Starts a report: empties the leak list and the totals. A failure goes to the reporter's
// internal-failure path.
void Internal_ResetLeaks();

// Adds one leak group: every address of `stack` (zero entries are skipped) is located; rows
// that name a procedure, a unit or a line are kept, the first marked as the leak's address.
// A group whose allocation point (its first address) has no line number, or whose first
// function with a line outside the standard library's templates belongs to the reporter or
// its platform layer, is dropped: only the program's own leaks are reported. The type name is cut
// to 64 characters. A failure goes to the internal-failure path.
void Internal_AddLeak(std::string_view typeName, std::uint32_t totalSize, std::uint32_t count,
                      std::span<const std::uintptr_t, kStackEntries> stack);

// Reports the collected leaks as one EMemoryLeak when any was added, without the
// application's events and without the processor section, then frees the list.
void Internal_ShowLeaks();

}  // namespace zentralog

#endif  // REPORTER_WATCH_LEAK_REPORTER_H_
