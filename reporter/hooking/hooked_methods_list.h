// The patched slots of C++ virtual-method tables, and what they held before.
#ifndef REPORTER_HOOKING_HOOKED_METHODS_LIST_H_
#define REPORTER_HOOKING_HOOKED_METHODS_LIST_H_

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace zentralog {

struct THookedMethod {
  void** vmt = nullptr;  // the table; slot n is at vmt + n (8-byte slots)
  void* previousMethod = nullptr;
  std::int32_t slotIndex = 0;
};

// Records of patched virtual-method slots behind one lock, so threads may hook and unhook
// at the same time. Destroying the list writes every remaining previous method back,
// first record to last.
class THookedMethodsList final {
 public:
  THookedMethodsList() = default;
  ~THookedMethodsList();
  THookedMethodsList(const THookedMethodsList&) = delete;
  THookedMethodsList& operator=(const THookedMethodsList&) = delete;

  // Puts `newMethod` into the slot and returns the method it replaced. When the slot
  // already holds `newMethod`, returns the previous method of the record for that slot
  // (so hooking twice never loses the first one), or the slot's value without a record.
  // nullptr when the slot cannot be written.
  void* hook(void** vmt, std::int32_t slotIndex, void* newMethod);

  // Writes the recorded previous method back and drops the record; false without one.
  bool unhook(void** vmt, std::int32_t slotIndex);

  std::size_t count() const;

 private:
  mutable std::mutex lock_;
  std::vector<THookedMethod> records_;
};

}  // namespace zentralog

#endif  // REPORTER_HOOKING_HOOKED_METHODS_LIST_H_
