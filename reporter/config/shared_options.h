// The shared copy of a module's options: a named shared-memory object per module through
// which the modules of one process see each other's changed options. Its first 4 bytes hold
// the size of the content that follows; the content is a flag byte (1 when options follow)
// and an options stream.
#ifndef REPORTER_CONFIG_SHARED_OPTIONS_H_
#define REPORTER_CONFIG_SHARED_OPTIONS_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zentralog {

// The object's name: the process id as 8 upper-case hexadecimal digits, the module's load
// address as 16 and "MODULE".
std::string sharedOptionsName(std::uint32_t processId, std::uintptr_t loadAddress);

// Replaces the shared copy of the module at `loadAddress` of this process with `content`
// (an empty content makes the empty block). False when the object cannot be made.
bool publishSharedOptions(std::uintptr_t loadAddress, std::span<const std::uint8_t> content);

// The content of that shared copy; nothing when it does not exist or is damaged.
std::optional<std::vector<std::uint8_t>> readSharedOptions(std::uintptr_t loadAddress);

// Removes that shared copy (the name disappears; readers that have it open keep it).
void removeSharedOptions(std::uintptr_t loadAddress);

// Removes the shared copies of processes that no longer run. publishSharedOptions calls it
// once per process.
void removeStaleSharedOptions();

}  // namespace zentralog

#endif  // REPORTER_CONFIG_SHARED_OPTIONS_H_
