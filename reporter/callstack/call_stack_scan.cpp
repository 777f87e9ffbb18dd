#include "reporter/callstack/call_stack_scan.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/loaded_modules.h"
#include "platform/readable_memory.h"
#include "reporter/callstack/call_site.h"
#include "reporter/debuginfo/locate_address.h"
#include "reporter/x86/import_jump.h"

namespace zentralog {

namespace {

constexpr std::size_t kSlotSize = sizeof(std::uintptr_t);
// Readability is asked once per this many bytes of stack, not per slot.
constexpr std::size_t kReadableRun = 400;
constexpr std::size_t kRunSlots = kReadableRun / kSlotSize;
// No code is mapped in the first page, and most stack slots hold small numbers: they are
// not probed at all.
constexpr std::uintptr_t kLowestCode = 0x1000;
constexpr std::uint8_t kMaxDetail = 7;
constexpr std::uint8_t kCallRel32 = 0xE8;

// One scan of one stack range into a list.
class StackScan {
 public:
  StackScan(TZentraModulesList& modules, TZentraStackList& list, const TStackScanParams& params)
      : modules_(modules), list_(list), params_(params) {
    if (!params_.fullLookup) {
      loaded_ = platform::enumerateLoadedModules();
    }
  }

  void run() {
    const std::size_t firstOfScan = list_.size();
    if (params_.startAddress) {
      AddStackRow(*params_.startAddress, /*exceptionAddress=*/true);
    }
    scanSlots();
    demoteDuplicateRows(list_, firstOfScan);
  }

 private:
  void scanSlots() {
    if (params_.stackHigh < params_.stackLow) {
      return;
    }
    const std::uintptr_t span = std::min(params_.stackHigh - params_.stackLow, kMaxScannedStack);
    std::array<std::uintptr_t, kRunSlots> run;
    std::size_t knownSlots = 0;
    std::size_t next = 0;
    for (std::uintptr_t offset = 0; offset <= span; offset += kSlotSize) {
      const auto* slot = reinterpret_cast<const void*>(params_.stackLow + offset);
      if (knownSlots == 0) {
        // The readability test and the read are one call: a page that goes away between
        // them cannot fault the scan.
        if (platform::readMemory(slot, run.data(), kReadableRun)) {
          knownSlots = kRunSlots;
        } else if (platform::readMemory(slot, run.data(), kSlotSize)) {
          knownSlots = 1;
        } else {
          continue;
        }
        next = 0;
      }
      --knownSlots;
      addCallSite(run[next++]);
    }
  }

  void addCallSite(std::uintptr_t value) {
    if (value < kLowestCode) {
      return;
    }
    const std::optional<CallSite> site = decodeCallSite(value);
    if (!site) {
      return;
    }
    if (site->relativeTarget && params_.addCallTargets) {
      const std::uintptr_t entry = ResolveImportJump(*site->relativeTarget);
      std::array<std::uint8_t, 5> code;
      if (platform::readMemory(reinterpret_cast<const void*>(entry), code.data(), code.size()) &&
          code[0] != kCallRel32) {
        AddStackRow(entry, /*exceptionAddress=*/false);
      }
    }
    AddStackRow(site->callAddress, /*exceptionAddress=*/false);
  }

  void AddStackRow(std::uintptr_t address, bool exceptionAddress) {
    auto row = std::make_unique<TStackRow>();
    if (params_.fullLookup) {
      LocateAddress(modules_, address, params_.threadId, *row, exceptionAddress,
                    params_.runningThread != 0);
    } else {
      describeModuleOnly(address, exceptionAddress, *row);
    }
    if (row->detail > kMaxDetail || (params_.detailSet & (1u << row->detail)) == 0) {
      return;
    }
    if (params_.firstKept == -1 || (kept_ >= params_.firstKept && added_ < params_.maximum)) {
      list_.add(std::move(row));
      ++added_;
    }
    ++kept_;
  }

  void describeModuleOnly(std::uintptr_t address, bool exceptionAddress, TStackRow& row) const {
    row.detail = dlModule;
    row.runningThread = params_.runningThread;
    row.exceptionAddress = exceptionAddress ? 1 : 0;
    row.threadId = params_.threadId;
    row.address = address;
    const auto holder = std::ranges::find_if(loaded_, [address](const platform::LoadedModule& m) {
      return address >= m.handle && address < m.end;
    });
    row.ownModule = holder == loaded_.end() ? TStackRowModule{}
                                            : TStackRowModule{holder->handle, holder->fileName};
  }

  TZentraModulesList& modules_;
  TZentraStackList& list_;
  const TStackScanParams& params_;
  std::vector<platform::LoadedModule> loaded_;
  std::int32_t kept_ = 0;
  std::int32_t added_ = 0;
};

}  // namespace

std::unique_ptr<TZentraStackList> BuildCallStack(TZentraModulesList& modules,
                                                 TStackScanParams params) {
  auto list = std::make_unique<TZentraStackList>();
  params.fullLookup = true;
  ScanStack(modules, *list, params);
  return list;
}

void ScanStack(TZentraModulesList& modules, TZentraStackList& list,
               const TStackScanParams& params) {
  StackScan(modules, list, params).run();
}

void demoteDuplicateRows(TZentraStackList& list, std::size_t firstOfScan) {
  // Later rows are settled first, so a row demoted there no longer hides an earlier one.
  for (std::size_t i = list.size() < 2 ? 0 : list.size() - 1; i > firstOfScan;) {
    TStackRow& row = list[--i];
    if (!row.namesSource()) {
      continue;
    }
    int compared = 0;
    for (std::size_t j = i + 1; j < list.size() && compared < 2; ++j) {
      const TStackRow& other = list[j];
      if (!other.namesSource() || other.moduleHandle() != row.moduleHandle()) {
        continue;
      }
      if (other.address == row.address) {
        // The exception's own row keeps its place (it opens the thread's block); the scan's
        // row for the same call goes instead.
        (row.exceptionAddress != 0 ? list[j] : row).detail = dlNone;
        break;
      }
      ++compared;
    }
  }
}

}  // namespace zentralog
