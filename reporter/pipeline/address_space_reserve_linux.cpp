/*
 * Holds at most one 16 MiB inaccessible anonymous mapping, its address kept in an atomic pointer.
 * Reserving again maps a new region, swaps it in and unmaps the old one. Releasing swaps in null
 * and unmaps what was held.
 */
#include "reporter/pipeline/address_space_reserve.h"

#include <sys/mman.h>

#include <atomic>
#include <cstddef>

namespace zentralog {

namespace {

constexpr std::size_t kReserveSize = 0x1000000;

std::atomic<void*> g_reserve{nullptr};

}  // namespace

void reserveAddressSpace() {
  void* reserve =
      mmap(nullptr, kReserveSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (reserve == MAP_FAILED) {
    return;
  }
  if (void* previous = g_reserve.exchange(reserve)) {
    munmap(previous, kReserveSize);
  }
}

void releaseAddressSpace() {
  if (void* reserve = g_reserve.exchange(nullptr)) {
    munmap(reserve, kReserveSize);
  }
}

}  // namespace zentralog
