// Hands a call-stack location to listening development tools: a 376-byte record sent to
// the Unix datagram sockets "ZentraLog0" to "ZentraLog3" of the user's runtime folder.
#ifndef REPORTER_PAGES_TOOL_HAND_OFF_H_
#define REPORTER_PAGES_TOOL_HAND_OFF_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "reporter/pages/report_pages_data.h"

namespace zentralog {

inline constexpr std::size_t kToolRecordSize = 376;
inline constexpr std::size_t kToolTextField = 90;
inline constexpr int kToolSocketCount = 4;

// Four zero-terminated text fields of 90 bytes (empty, unit, class, procedure; longer texts
// cut to 89 bytes), then the line, the offset and the two 32-bit halves of the compilation
// date, little-endian.
std::array<std::uint8_t, kToolRecordSize> toolHandOffRecord(const SourceLocation& location);

// $XDG_RUNTIME_DIR, or empty when it is not set.
std::string toolRuntimeFolder();

// Sends the record of `location` to every socket "ZentraLog<n>" of `folder` that a tool
// listens on, without waiting for a busy one. Nothing is sent for a location without a line
// or without a folder. Returns how many tools took the record.
int handOffToTools(const SourceLocation& location, const std::string& folder);

}  // namespace zentralog

#endif  // REPORTER_PAGES_TOOL_HAND_OFF_H_
