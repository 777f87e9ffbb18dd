// The program's own `operator new` and `operator delete` in all their forms. Linked into the
// executable, they take the place of the C++ library's for every module, so that each
// object the program creates goes through the memory-manager wrapper: a scalar `new` is
// recorded as an object instance, whose class the leak report reads from its virtual table.
// Without leak detection they pass straight to the C library's allocator.
#include <cstddef>
#include <cstdint>
#include <new>

#include "reporter/watch/memory_wrapper_linux.h"

namespace {

using zentralog::BlockKind;

// The alignment every plain form asks for, and the least that any aligned form gets.
constexpr std::size_t kPlainAlignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

// Raises a smaller requested alignment to the plain one, so align_val_t(4) becomes
// kPlainAlignment.
std::size_t alignmentOf(std::align_val_t alignment) {
  const auto value = static_cast<std::size_t>(alignment);
  return value < kPlainAlignment ? kPlainAlignment : value;
}

// Each failure calls the installed new-handler, which may free memory, and the allocation is
// retried. With no handler, bad_alloc is thrown; a handler may also throw to end the loop.
void* allocateOrThrow(std::size_t size, std::size_t alignment, BlockKind kind, void* frame) {
  for (;;) {
    if (void* block = zentralog::allocateForOperatorNew(size, alignment, kind, frame)) {
      return block;
    }
    const std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) {
      throw std::bad_alloc();
    }
    handler();
  }
}

// The nothrow path: bad_alloc, or any exception a new-handler throws, becomes null.
void* allocateOrNull(std::size_t size, std::size_t alignment, BlockKind kind,
                     void* frame) noexcept {
  try {
    return allocateOrThrow(size, alignment, kind, frame);
  } catch (...) {
    return nullptr;
  }
}

// The word after the saved frame pointer is the return address, so the caller recorded is the code
// that called the operator; this needs the operator to keep a frame pointer.
std::uintptr_t callerOf(void* frame) {
  return static_cast<const std::uintptr_t*>(frame)[1];
}

}  // namespace

// Scalar objects are recorded as kObject, the kind whose class the leak report reads from a
// virtual table; the array forms below record kData.
void* operator new(std::size_t size) {
  return allocateOrThrow(size, kPlainAlignment, BlockKind::kObject, __builtin_frame_address(0));
}

void* operator new[](std::size_t size) {
  return allocateOrThrow(size, kPlainAlignment, BlockKind::kData, __builtin_frame_address(0));
}

// Each nothrow form keeps the kind and alignment of its throwing twin; only a failure differs,
// giving null.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return allocateOrNull(size, kPlainAlignment, BlockKind::kObject, __builtin_frame_address(0));
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return allocateOrNull(size, kPlainAlignment, BlockKind::kData, __builtin_frame_address(0));
}

// An over-aligned request keeps its alignment, and trackedAllocate places the header at a multiple
// of it before the program's bytes.
void* operator new(std::size_t size, std::align_val_t alignment) {
  return allocateOrThrow(size, alignmentOf(alignment), BlockKind::kObject,
                         __builtin_frame_address(0));
}

void* operator new[](std::size_t size, std::align_val_t alignment) {
  return allocateOrThrow(size, alignmentOf(alignment), BlockKind::kData,
                         __builtin_frame_address(0));
}

void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return allocateOrNull(size, alignmentOf(alignment), BlockKind::kObject,
                        __builtin_frame_address(0));
}

void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return allocateOrNull(size, alignmentOf(alignment), BlockKind::kData, __builtin_frame_address(0));
}

// Every delete form ends in the same release. It tells a tracked block by the guard before it and
// passes any other block to the C library.
void operator delete(void* block) noexcept {
  zentralog::releaseForOperatorDelete(block, callerOf(__builtin_frame_address(0)));
}

void operator delete[](void* block) noexcept {
  zentralog::releaseForOperatorDelete(block, callerOf(__builtin_frame_address(0)));
}

// The size argument is ignored, since a tracked block's header holds its own size.
void operator delete(void* block, std::size_t) noexcept {
  zentralog::releaseForOperatorDelete(block, callerOf(__builtin_frame_address(0)));
}

void operator delete[](void* block, std::size_t) noexcept {
  zentralog::releaseForOperatorDelete(block, callerOf(__builtin_frame_address(0)));
}

// The nothrow forms are the ones called when a constructor throws after a nothrow new.
void operator delete(void* block, const std::nothrow_t&) noexcept {
  zentralog::releaseForOperatorDelete(block, callerOf(__builtin_frame_address(0)));
}

void operator delete[](void* block, const std::nothrow_t&) noexcept {
  zentralog::releaseForOperatorDelete(block, callerOf(__builtin_frame_address(0)));
}

// The alignment argument is ignored too, since an over-aligned tracked block records its header
// offset.
void operator delete(void* block, std::align_val_t) noexcept {
  zentralog::releaseForOperatorDelete(block, callerOf(__builtin_frame_address(0)));
}

void operator delete[](void* block, std::align_val_t) noexcept {
  zentralog::releaseForOperatorDelete(block, callerOf(__builtin_frame_address(0)));
}

void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
  zentralog::releaseForOperatorDelete(block, callerOf(__builtin_frame_address(0)));
}

void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
  zentralog::releaseForOperatorDelete(block, callerOf(__builtin_frame_address(0)));
}

// Aligned nothrow delete is the one called when the constructor throws after an aligned nothrow
// new.
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept {
  zentralog::releaseForOperatorDelete(block, callerOf(__builtin_frame_address(0)));
}

void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
  zentralog::releaseForOperatorDelete(block, callerOf(__builtin_frame_address(0)));
}
