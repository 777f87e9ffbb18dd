// Writes the embedded debug-data stream (format version 6006) of a module.
#ifndef TOOLS_ZLBUILD_DEBUG_STREAM_WRITER_H_
#define TOOLS_ZLBUILD_DEBUG_STREAM_WRITER_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/zlbuild/code_line_ranges.h"

namespace zlbuild {

// One unit per source run, named by the file's name without folder; line records in the
// shortest form that holds each step (long steps become several records); names
// enciphered with `password`.
std::vector<std::uint8_t> writeDebugStream(const CodeLineRanges& code, std::string_view password);

// The stream of the module file `fileName` from its DWARF (a stream without units when it
// has none); nullopt with `error` when the file cannot be read.
std::optional<std::vector<std::uint8_t>> buildDebugStream(const std::string& fileName,
                                                          std::string_view password,
                                                          std::string& error);

}  // namespace zlbuild

#endif  // TOOLS_ZLBUILD_DEBUG_STREAM_WRITER_H_
