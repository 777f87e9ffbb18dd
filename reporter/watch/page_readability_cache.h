// Readability of memory pages, asked once per 4 KiB page and remembered, for the leak
// report's many reads of blocks, stacks, code and type information.
#ifndef REPORTER_WATCH_PAGE_READABILITY_CACHE_H_
#define REPORTER_WATCH_PAGE_READABILITY_CACHE_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zentralog {

// A table of 1 MiB: each slot holds a page number with its answer (readable or not). A page
// whose slot is taken by another page is asked again each time. Not thread-safe.
class PageReadabilityCache final {
 public:
  PageReadabilityCache();
  PageReadabilityCache(const PageReadabilityCache&) = delete;
  PageReadabilityCache& operator=(const PageReadabilityCache&) = delete;

  // Whether all `size` bytes from `address` can be read.
  bool isReadable(std::uintptr_t address, std::size_t size);
  // Copies `size` bytes when they are readable; false otherwise.
  bool read(std::uintptr_t address, void* buffer, std::size_t size);

 private:
  bool isPageReadable(std::uintptr_t page);

  // Page number shifted left by two, with the answer in the low bits: 1 readable, 2 not.
  std::vector<std::uint64_t> slots_;
};

}  // namespace zentralog

#endif  // REPORTER_WATCH_PAGE_READABILITY_CACHE_H_
