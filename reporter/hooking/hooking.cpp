#include "reporter/hooking/hooking.h"

#include <atomic>

#include "reporter/hooking/import_hooks.h"
#include "reporter/hooking/procedure_splice.h"

namespace zentralog {

namespace {

std::atomic<bool> finalized{false};

HookingLists*& listsPointer() {
  // Never destroyed by the runtime: FinalizeHooking frees it, at a time it controls.
  static HookingLists* lists = new HookingLists();
  return lists;
}

// Constructed before any object without a priority, so destroyed after all of them: the
// restore happens after the reporter's own finalisation.
struct FinalizeAtExit {
  FinalizeAtExit() { listsPointer(); }
  ~FinalizeAtExit() { FinalizeHooking(); }
};
__attribute__((init_priority(101))) FinalizeAtExit finalizeAtExit;

}  // namespace

HookingLists* hookingLists() {
  return finalized.load() ? nullptr : listsPointer();
}

void* HookVirtualSlot(void** vmt, std::int32_t slotIndex, void* newMethod) {
  HookingLists* lists = hookingLists();
  return lists == nullptr ? nullptr : lists->methods->hook(vmt, slotIndex, newMethod);
}

bool UnhookVirtualSlot(void** vmt, std::int32_t slotIndex) {
  HookingLists* lists = hookingLists();
  return lists != nullptr && lists->methods->unhook(vmt, slotIndex);
}

void FinalizeHooking() {
  if (finalized.exchange(true)) {
    return;
  }
  HookingLists* lists = listsPointer();
  listsPointer() = nullptr;
  for (const TSaveDLLProc& record : lists->imports) {
    RestoreImportSlots(record);
  }
  lists->methods.reset();
  for (auto it = lists->splices.rbegin(); it != lists->splices.rend(); ++it) {
    RestoreSplice(*it);
  }
  delete lists;
}

}  // namespace zentralog
