// libFuzzer entry: every reader of untrusted options data must reject or accept any input
// without crashing, hanging or reading outside it.
#include <cstddef>
#include <cstdint>
#include <span>

#include "reporter/config/byte_source.h"
#include "reporter/config/module_version_note.h"
#include "reporter/config/options_block.h"
#include "reporter/config/zentra_module_options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const zentralog::SpanByteSource source(bytes);
  (void)zentralog::parseSectionBlock(bytes, zentralog::BlockParts::kWithDebugData);
  (void)zentralog::readModuleOptionsBlock(source, zentralog::BlockParts::kWithDebugData);
  (void)zentralog::parseVersionNote(bytes);
  zentralog::TZentraModuleOptions options("", /*notify=*/false);
  (void)options.LoadFromStream(bytes, nullptr);
  return 0;
}
