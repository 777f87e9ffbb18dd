/*
 * Fills a 256 KiB local array with zeroes.
 */
#include "reporter/pipeline/stale_stack_clearing.h"

#include <cstddef>
#include <cstring>

namespace zentralog {

[[gnu::noinline]] void clearStackBelow() {
  constexpr std::size_t kCleared = 256 * 1024;
  char area[kCleared];
  std::memset(area, 0, sizeof(area));
  // The empty asm uses the array, so the memset is kept.
  asm volatile("" : : "r"(area) : "memory");
}

}  // namespace zentralog
