/*
 * Answers whether address ranges can be read, keeping the platform's answer for each 4 KiB page in
 * a hash table of slots. read copies bytes only after the whole range passes.
 */
#include "reporter/watch/page_readability_cache.h"

#include <cstring>

#include "platform/readable_memory.h"

namespace zentralog {

namespace {

constexpr std::size_t kTableBytes = 1024 * 1024;
constexpr std::size_t kSlots = kTableBytes / sizeof(std::uint64_t);
constexpr unsigned kPageShift = 12;
constexpr std::uint64_t kReadable = 1;
constexpr std::uint64_t kUnreadable = 2;

}  // namespace

PageReadabilityCache::PageReadabilityCache() : slots_(kSlots, 0) {}

bool PageReadabilityCache::isPageReadable(std::uintptr_t page) {
  // A multiply by a constant, then the bits from 40 up, pick the slot. An empty slot is 0, which
  // no stored answer equals because its low bits are 1 or 2.
  std::uint64_t& slot = slots_[(page * 0x9E3779B97F4A7C15ULL >> 40) % kSlots];
  if (slot != 0 && slot >> 2 == page) {
    return (slot & 3) == kReadable;
  }
  const bool readable = platform::IsReadable(reinterpret_cast<const void*>(page << kPageShift), 1);
  slot = page << 2 | (readable ? kReadable : kUnreadable);
  return readable;
}

bool PageReadabilityCache::isReadable(std::uintptr_t address, std::size_t size) {
  if (size == 0) {
    return true;
  }
  // A range that wraps past the top of memory counts as unreadable.
  if (address + size < address) {
    return false;
  }
  // Address 0x1ff0 with size 32 ends at 0x200f, so pages 1 and 2 are checked.
  for (std::uintptr_t page = address >> kPageShift; page <= (address + size - 1) >> kPageShift;
       ++page) {
    if (!isPageReadable(page)) {
      return false;
    }
  }
  return true;
}

bool PageReadabilityCache::read(std::uintptr_t address, void* buffer, std::size_t size) {
  if (!isReadable(address, size)) {
    return false;
  }
  std::memcpy(buffer, reinterpret_cast<const void*>(address), size);
  return true;
}

}  // namespace zentralog
