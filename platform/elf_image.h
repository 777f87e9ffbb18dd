// Read-only view of a 64-bit little-endian ELF file held in memory: its load segments,
// sections and function symbols. Every offset in the file is bounds-checked, so a
// damaged file yields fewer results, never a crash.
#ifndef PLATFORM_ELF_IMAGE_H_
#define PLATFORM_ELF_IMAGE_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

struct ElfSymbol {
  std::string_view name;
  std::uint64_t address = 0;
  std::uint64_t size = 0;
};

struct ElfSection {
  std::string_view name;
  std::uint64_t address = 0;
  // The section's bytes in the file; empty for sections that occupy no file space.
  std::span<const std::uint8_t> bytes;
};

class ElfImage final {
 public:
  // False when `file` is not a 64-bit little-endian ELF file. The view keeps pointing into
  // `file`, which must outlive it.
  bool parse(std::span<const std::uint8_t> file);

  // The address the lowest load segment is mapped at relative to the load bias, rounded
  // down to its page: a loaded module's handle is its load bias plus this value.
  std::uint64_t loadBase() const { return loadBase_; }

  std::optional<ElfSection> section(std::string_view name) const;

  // The address ranges [first, second) of the sections that hold code.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> codeRanges() const;

  // The defined function symbols of ".dynsym" and, when present, ".symtab", in that order.
  std::vector<ElfSymbol> functionSymbols() const;

  // Copies the file bytes that a load segment maps at `address`; false when any byte is not
  // backed by the file.
  bool readAtAddress(std::uint64_t address, std::span<std::uint8_t> out) const;

 private:
  struct Segment {
    std::uint64_t address;
    std::uint64_t fileOffset;
    std::uint64_t fileSize;
  };
  struct Section {
    std::uint32_t nameOffset;
    std::uint32_t type;
    std::uint32_t link;
    std::uint64_t flags;
    std::uint64_t address;
    std::uint64_t offset;
    std::uint64_t size;
  };

  std::span<const std::uint8_t> fileBytes(std::uint64_t offset, std::uint64_t size) const;
  std::string_view sectionName(const Section& section) const;
  void appendFunctions(const Section& symbols, std::vector<ElfSymbol>& out) const;

  std::span<const std::uint8_t> file_;
  std::uint64_t loadBase_ = 0;
  std::vector<Segment> segments_;
  std::vector<Section> sections_;
  std::uint32_t sectionNamesIndex_ = 0;
};

}  // namespace platform

#endif  // PLATFORM_ELF_IMAGE_H_
