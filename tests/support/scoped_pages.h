// Anonymous read-write pages for tests, some of which can be made unreadable.
#ifndef TESTS_SUPPORT_SCOPED_PAGES_H_
#define TESTS_SUPPORT_SCOPED_PAGES_H_

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

namespace zentralog {

class ScopedPages final {
 public:
  // size_ is declared before base_, so it is set before mmap reads it. A count of 0 gives a zero
  // length, which mmap refuses, so valid() is false.
  explicit ScopedPages(std::size_t count)
      : size_(count * pageSize()),
        base_(static_cast<std::uint8_t*>(
            mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0))) {}
  ~ScopedPages() {
    if (valid()) {
      munmap(base_, size_);
    }
  }
  ScopedPages(const ScopedPages&) = delete;
  ScopedPages& operator=(const ScopedPages&) = delete;

  static std::size_t pageSize() { return static_cast<std::size_t>(sysconf(_SC_PAGESIZE)); }

  // mmap reports failure with MAP_FAILED, not nullptr.
  bool valid() const { return base_ != MAP_FAILED; }
  // `index` must be below the count given at construction; no range check is made.
  std::uint8_t* page(std::size_t index) const { return base_ + index * pageSize(); }
  std::uintptr_t address(std::size_t offset) const {
    return reinterpret_cast<std::uintptr_t>(base_) + offset;
  }
  std::size_t size() const { return size_; }
  // Makes the page unreadable; false when the system refuses.
  bool protect(std::size_t index) const {
    // After this, any read or write of the page raises SIGSEGV.
    return mprotect(page(index), pageSize(), PROT_NONE) == 0;
  }

 private:
  std::size_t size_;
  std::uint8_t* base_;
};

}  // namespace zentralog

#endif  // TESTS_SUPPORT_SCOPED_PAGES_H_
