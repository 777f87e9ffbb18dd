/*
 * Lists x86 instructions either from hexadecimal bytes on the command line or from one function
 * symbol of a 64-bit x86 ELF file. Both paths end in disassembleListing, which runs the decoder
 * one instruction at a time. Through showTarget it prints branch and call targets as absolute
 * addresses with the listing's address width. The file path checks the ELF machine, the symbol and
 * the symbol's extent within a code section before it reads any code.
 */
#include "zlog_disasm.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "hex_address.h"
#include "platform/elf_image.h"
#include "platform/mapped_file.h"
#include "reporter/debuginfo/cpp_symbol_name.h"
#include "reporter/support/format_hex.h"
#include "tools/zlbuild/input_file.h"

namespace zlog {

namespace {

constexpr const char* kUsage =
    "usage: zlog disasm [--bits 32|64] [--origin ADDRESS] HEXBYTES\n"
    "       zlog disasm FILE SYMBOL\n";

// Passed to the decoder as its user value, so the target callback prints targets with as many
// digits as the listing's addresses.
struct ListingContext {
  int digits;
};

// Decoder callback for jump and call targets: sets the operand text to "$" and the target in
// hexadecimal.
void showTarget(void* user, std::uint64_t, std::uint64_t target, std::string& text) {
  text = "$" + zentralog::formatHex(target, static_cast<ListingContext*>(user)->digits);
}

// Hexadecimal digit pairs; spaces, commas and "0x" / "$" prefixes between bytes are allowed.
std::optional<std::vector<std::uint8_t>> parseHexBytes(std::string_view text) {
  // Digits are collected across separators and only then paired, so bytes need no separators:
  // "0x90 0xC3" and "90C3" both give 0x90, 0xC3, "12 3 4" gives 0x12, 0x34, and "1 23" is rejected
  // for its odd digit count.
  std::vector<std::uint8_t> bytes;
  std::string digits;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A '0' followed by 'x' or 'X' is skipped together with the 'x' as a prefix.
    if (c == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
      ++i;
    } else if (std::isxdigit(static_cast<unsigned char>(c))) {
      digits += c;
    } else if (c != ' ' && c != ',' && c != '$' && c != '\t') {
      return std::nullopt;
    }
  }
  if (digits.empty() || digits.size() % 2 != 0) {
    return std::nullopt;
  }
  for (size_t i = 0; i < digits.size(); i += 2) {
    bytes.push_back(
        static_cast<std::uint8_t>(std::strtoul(digits.substr(i, 2).c_str(), nullptr, 16)));
  }
  return bytes;
}

// The symbol named exactly, else the one whose demangled name is the name or starts with
// the name and its parameter list.
std::optional<platform::ElfSymbol> findSymbol(const platform::ElfImage& image,
                                              std::string_view name) {
  // Exact names are tried over all symbols before any demangled match, so an exact match wins even
  // if it comes later. Example: "foo" matches a demangled "foo(int)" but not "foobar(int)".
  const std::vector<platform::ElfSymbol> symbols = image.functionSymbols();
  for (const platform::ElfSymbol& symbol : symbols) {
    if (symbol.name == name) {
      return symbol;
    }
  }
  for (const platform::ElfSymbol& symbol : symbols) {
    const std::string readable =
        zentralog::demangleSymbol(symbol.name).value_or(std::string(symbol.name));
    if (readable == name || (readable.starts_with(name) && readable.size() > name.size() &&
                             readable[name.size()] == '(')) {
      return symbol;
    }
  }
  return std::nullopt;
}

// The ELF machine number of x86-64.
constexpr std::uint16_t kMachineX8664 = 62;

int disasmError(const std::string& message) {
  std::fprintf(stderr, "zlog disasm: %s\n", message.c_str());
  return EXIT_FAILURE;
}

int disassembleFunction(const std::string& path, std::string_view name) {
  std::string error;
  if (!zlbuild::checkInputFile(path, error)) {
    return disasmError(error);
  }
  if (name.empty()) {
    return disasmError("the function name is empty");
  }
  platform::MappedFile file;
  platform::ElfImage image;
  if (!file.open(path) || !image.parse(file.bytes())) {
    return disasmError("'" + path + "' is not a readable 64-bit ELF file");
  }
  // Reads the ELF header's e_machine field, a little-endian 16-bit value at offset 18.
  const std::uint16_t machine =
      static_cast<std::uint16_t>(file.bytes()[18] | (file.bytes()[19] << 8));
  if (machine != kMachineX8664) {
    return disasmError("'" + path + "' is not an x86-64 module (ELF machine " +
                       std::to_string(machine) + ")");
  }
  // A file cut short keeps its header but loses the sections behind it.
  const auto codeRanges = image.codeRanges();
  if (codeRanges.empty()) {
    return disasmError("'" + path + "' is not a readable ELF file: it has no code sections");
  }
  const std::string shown(name);
  const std::optional<platform::ElfSymbol> symbol = findSymbol(image, name);
  if (!symbol || symbol->size == 0) {
    return disasmError("no function '" + shown + "' with code in '" + path + "'");
  }
  // The size comes from the file: it must stay within one code section before anything is
  // allocated for it.
  const bool inSection = std::any_of(codeRanges.begin(), codeRanges.end(), [&](const auto& range) {
    return symbol->address >= range.first && symbol->address < range.second &&
           symbol->size <= range.second - symbol->address;
  });
  if (!inSection) {
    return disasmError("the code of '" + shown + "' (" + std::to_string(symbol->size) +
                       " bytes at $" + zentralog::formatHex(symbol->address, 16) +
                       ") goes beyond its code section");
  }
  std::vector<std::uint8_t> code(symbol->size);
  if (!image.readAtAddress(symbol->address, code)) {
    return disasmError("the code of '" + shown + "' is not in the file");
  }
  std::fputs(disassembleListing(code, symbol->address, zentralog::X86Mode::k64).c_str(), stdout);
  return EXIT_SUCCESS;
}

int usageError(const char* message) {
  std::fprintf(stderr, "zlog disasm: %s\n%s", message, kUsage);
  return EXIT_FAILURE;
}

}  // namespace

std::string disassembleListing(std::span<const std::uint8_t> code, std::uint64_t origin,
                               zentralog::X86Mode mode) {
  // The address width follows the mode: 16 hexadecimal digits for 64-bit code, 8 for 32-bit code.
  ListingContext context{mode == zentralog::X86Mode::k64 ? 16 : 8};
  zentralog::TDisAsm decoder(mode);
  decoder.OnJumpTarget = showTarget;
  decoder.OnCallTarget = showTarget;
  decoder.UserValue = &context;
  std::string listing;
  // Each step decodes at the current offset, with the rest of `code` as input, and advances by the
  // decoded length until the end of `code` is reached.
  for (std::size_t offset = 0; offset < code.size();) {
    const zentralog::TDisassembledInstruction instruction =
        decoder.DisassembleOne(origin + offset, code.subspan(offset));
    listing +=
        zentralog::formatHex(origin + offset, context.digits) + "  " + instruction.text + "\n";
    offset += instruction.length;
  }
  return listing;
}

int runDisasm(std::span<char*> args) {
  zentralog::X86Mode mode = zentralog::X86Mode::k64;
  std::uint64_t origin = 0;
  std::vector<std::string_view> positional;
  // Options may come before, between or after the positional arguments.
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--bits" || arg == "--origin") {
      if (i + 1 >= args.size()) {
        return usageError("missing value after an option");
      }
      const std::string_view value = args[++i];
      if (arg == "--bits") {
        if (value != "32" && value != "64") {
          return usageError("--bits takes 32 or 64");
        }
        mode = value == "32" ? zentralog::X86Mode::k32 : zentralog::X86Mode::k64;
      } else {
        // A leading "$" is removed here and parseAddress removes a "0x", so "$401000", "0x401000"
        // and "401000" give the same origin.
        const std::optional<std::uint64_t> address =
            parseAddress(value.starts_with("$") ? value.substr(1) : value);
        if (!address) {
          return usageError("--origin takes a hexadecimal address");
        }
        origin = *address;
      }
    } else {
      positional.push_back(arg);
    }
  }
  // With FILE and SYMBOL the function is always listed as 64-bit code at its symbol address;
  // --bits and --origin are not used then.
  if (positional.size() == 2) {
    return disassembleFunction(std::string(positional[0]), positional[1]);
  }
  if (positional.size() != 1) {
    return usageError("give HEXBYTES, or FILE and SYMBOL");
  }
  std::error_code fileError;
  // A single argument that names an existing file is refused instead of being read as hexadecimal
  // bytes; if the existence check itself fails, the argument counts as no file.
  if (std::filesystem::exists(std::string(positional[0]), fileError)) {
    return usageError("a file needs the function to list: FILE SYMBOL");
  }
  const std::optional<std::vector<std::uint8_t>> bytes = parseHexBytes(positional[0]);
  if (!bytes) {
    return usageError("HEXBYTES must be pairs of hexadecimal digits");
  }
  std::fputs(disassembleListing(*bytes, origin, mode).c_str(), stdout);
  return EXIT_SUCCESS;
}

}  // namespace zlog
