// libFuzzer entry: the ELF reader must take any file without crashing or reading outside it.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/elf_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::ElfImage image;
  if (!image.parse(std::span<const std::uint8_t>(data, size))) {
    return 0;
  }
  (void)image.section(".text");
  (void)image.codeRanges();
  (void)image.functionSymbols();
  std::vector<std::uint8_t> bytes(16);
  (void)image.readAtAddress(image.loadBase() + 0x1000, bytes);
  return 0;
}
