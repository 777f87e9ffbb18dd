#include "reporter/watch/leak_report.h"

#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reporter/pipeline/pipeline_failures.h"
#include "reporter/watch/leak_report_steps.h"
#include "reporter/watch/leak_reporter.h"
#include "reporter/watch/leaked_object_type.h"
#include "reporter/watch/tracked_allocations.h"

namespace zentralog {

namespace {

// How much of the first block must be readable for the list to be ours still.
constexpr std::size_t kFirstBlockBytes = 300;

// One leak as the reporter's side receives it.
struct LeakGroup {
  std::string typeName;
  std::uint32_t totalSize = 0;
  std::uint32_t count = 0;
  std::array<std::uintptr_t, kStackEntries> stack{};
};

void showError(const std::string& text) {
  std::fprintf(stderr, "Error: %s\n", text.c_str());
}

// Runs one named step; false, after the step's message, when it failed.
template <typename Step>
bool runStep(std::string_view name, Step step) {
  try {
    step();
    return true;
  } catch (...) {
    showError("Error in ZLeaks \"" + std::string(name) + "\" section.");
    return false;
  }
}

std::vector<LeakedBlock> leakedBlocks(PageReadabilityCache& pages) {
  std::vector<LeakedBlock> blocks;
  for (TrackedBlockHeader* header = firstTrackedBlock(); header != nullptr; header = header->next) {
    LeakedBlock block{header, nullptr};
    if (header->kind == BlockKind::kObject) {
      block.type =
          leakedObjectType(reinterpret_cast<std::uintptr_t>(header->user()), header->size, pages);
    }
    blocks.push_back(block);
  }
  return blocks;
}

std::vector<LeakGroup> visibleGroups(const std::vector<LeakedBlock>& blocks) {
  std::vector<LeakGroup> groups;
  for (const LeakedBlock& block : blocks) {
    const TrackedBlockHeader& header = *block.header;
    if (header.state != BlockState::kLive || header.allocationStack[0] == 0) {
      continue;
    }
    LeakGroup group;
    group.typeName = block.type != nullptr ? leakedTypeName(*block.type) : "Data";
    group.totalSize = header.size;
    group.count = header.groupCount;
    std::copy(std::begin(header.allocationStack), std::end(header.allocationStack),
              group.stack.begin());
    groups.push_back(std::move(group));
  }
  return groups;
}

// Steps 1 to 8 under the list's lock; the groups to report, or nothing when a step failed
// or another manager has released the blocks.
std::optional<std::vector<LeakGroup>> collectLeaks(const LeakSwitches& switches) {
  std::optional<PageReadabilityCache> pages;
  if (!runStep("Initialize the Memory Pages Cache", [&] { pages.emplace(); }) ||
      !runStep("Lock AllocatedList_Lock", &lockAllocationList)) {
    return std::nullopt;
  }
  std::optional<std::vector<LeakGroup>> groups;
  const auto first = reinterpret_cast<std::uintptr_t>(firstTrackedBlock());
  if (!pages->isReadable(first, kFirstBlockBytes)) {
    if (isDebuggerAttached()) {
      showError(
          "The application contains some memory leaks but it's impossible to show them "
          "because another Memory Manager has already freed them.\r\nTry to replaced the "
          "Memory Manager used with the last FastMM4 Memory Manager "
          "(https://sourceware.org/glibc/).");
    }
  } else {
    std::vector<LeakedBlock> blocks;
    std::vector<LeakGroup> collected;
    if (runStep("PurgeInvalidLeaks",
                [&] {
                  blocks = leakedBlocks(*pages);
                  hideFormBlocks(blocks);
                }) &&
        runStep("RemoveExtraLeaks", [&] { hideExtraBlocks(blocks); }) &&
        runStep("PurgeCallStacks", [&] { purgeCallStacks(blocks, *pages); }) &&
        runStep("CountAllLeaks", [&] { countAllLeaks(blocks); }) &&
        (!switches.mergeSons || runStep("RemoveLeaksSons", [&] { removeLeaksSons(blocks); })) &&
        runStep("HandleAnyLeak", [&] { collected = visibleGroups(blocks); })) {
      groups = std::move(collected);
    }
  }
  runStep("Unlock AllocatedList_Lock", &unlockAllocationList);
  return groups;
}

void handleLeaks(const std::vector<LeakGroup>& groups) {
  if (groups.empty()) {
    return;
  }
  Internal_ResetLeaks();
  for (const LeakGroup& group : groups) {
    Internal_AddLeak(group.typeName, group.totalSize, group.count, group.stack);
  }
  Internal_ShowLeaks();
}

bool g_releaseAtEnd = false;

// The last of the program's own finalisation: the exit handlers, the reporter's finalisation
// among them, have run by now, and they still use blocks that the report counted as leaks.
__attribute__((destructor(101))) void releaseLeaksAtEnd() {
  if (g_releaseAtEnd) {
    releaseAllTrackedBlocks();
  }
}

}  // namespace

void runLeakReport(const LeakSwitches& switches) {
  setTracking(false);
  lockAllocationList();
  const bool empty = firstTrackedBlock() == nullptr;
  unlockAllocationList();
  if (empty) {
    return;
  }
  try {
    const std::optional<std::vector<LeakGroup>> groups = collectLeaks(switches);
    if (!groups) {
      return;
    }
    // The reporter's side runs without the lock: the handling frees blocks as it goes.
    if (!runStep("HandleAnyLeak", [&] { handleLeaks(*groups); })) {
      return;
    }
    g_releaseAtEnd = switches.freeLeaks;
  } catch (...) {
    showError("Error in ZLeaks Finalization.");
  }
}

}  // namespace zentralog
