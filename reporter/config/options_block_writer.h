// Writing a module's options block, in the layout that options_block.h reads.
#ifndef REPORTER_CONFIG_OPTIONS_BLOCK_WRITER_H_
#define REPORTER_CONFIG_OPTIONS_BLOCK_WRITER_H_

#include <cstdint>
#include <string_view>
#include <vector>

#include "reporter/config/options_block.h"

namespace zentralog {

// The password check for `password`: the magic number enciphered with the password's key.
std::uint32_t makePasswordCheck(std::string_view password);

// The section form of `block` (its `form` is ignored). The options and the debug-data
// stream (empty when absent) are packed; a missing password check is that of the empty
// password.
std::vector<std::uint8_t> serializeSectionBlock(const ZentraOptionsBlock& block);

// The appended form of `block`: the bytes to add at the end of a module file.
std::vector<std::uint8_t> serializeAppendedBlock(const ZentraOptionsBlock& block);

}  // namespace zentralog

#endif  // REPORTER_CONFIG_OPTIONS_BLOCK_WRITER_H_
