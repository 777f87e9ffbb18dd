#include "zlog_symbolize.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hex_address.h"
#include "reporter/debuginfo/code_location.h"
#include "reporter/debuginfo/locate_address.h"
#include "reporter/debuginfo/zentra_module_info.h"
#include "reporter/debuginfo/zentra_modules_list.h"
#include "reporter/support/format_hex.h"

namespace zlog {

namespace {

const char* detailName(zentralog::TDetailLevel detail) {
  switch (detail) {
    case zentralog::dlModule:
      return "dlModule";
    case zentralog::dlProcedure:
      return "dlProcedure";
    case zentralog::dlUnit:
      return "dlUnit";
    case zentralog::dlLine:
      return "dlLine";
    case zentralog::dlNone:
      break;
  }
  return "dlNone";
}

int usageError(const char* message) {
  std::fprintf(stderr,
               "zlog symbolize: %s (usage: zlog symbolize [--password TEXT] FILE ADDRESS...)\n",
               message);
  return EXIT_FAILURE;
}

}  // namespace

std::string symbolizedLine(std::uint64_t address, const zentralog::TCodeLocation& location) {
  return zentralog::formatHex(address, 16) + "\t" + detailName(location.detail) + "\t" +
         location.unitName + "\t" + location.className + "\t" + location.procedureName + "\t" +
         std::to_string(location.line) + "\t" + std::to_string(location.linesFromProcedureStart);
}

zentralog::TCodeLocation symbolizeAddress(zentralog::TZentraModulesList& modules,
                                          std::uint64_t address) {
  zentralog::TCodeLocation location;
  zentralog::LocateAddressLazy(modules, static_cast<std::uintptr_t>(address), location);
  return location;
}

int runSymbolize(std::span<char*> args) {
  std::string password;
  std::size_t first = 0;
  if (args.size() >= 2 && std::string_view(args[0]) == "--password") {
    password = args[1];
    first = 2;
  }
  if (args.size() < first + 2) {
    return usageError("a file and at least one address are needed");
  }
  const std::string fileName = args[first];
  std::vector<std::uint64_t> addresses;
  for (const char* text : args.subspan(first + 1)) {
    const std::optional<std::uint64_t> address = parseAddress(text);
    if (!address) {
      std::fprintf(stderr, "zlog symbolize: '%s' is not a hexadecimal address\n", text);
      return EXIT_FAILURE;
    }
    addresses.push_back(*address);
  }
  std::unique_ptr<zentralog::TZentraModuleInfo> module =
      zentralog::TZentraModuleInfo::describeFile(fileName, password);
  if (!module) {
    std::fprintf(stderr, "zlog symbolize: %s is not a readable ELF file\n", fileName.c_str());
    return EXIT_FAILURE;
  }
  // Offline nothing of the reporter itself is being reported, so frames in its own sources
  // are described in full instead of as bare module rows.
  zentralog::setReportingInternalError();
  zentralog::TZentraModulesList modules;
  modules.add(std::move(module));
  for (const std::uint64_t address : addresses) {
    std::puts(symbolizedLine(address, symbolizeAddress(modules, address)).c_str());
  }
  return EXIT_SUCCESS;
}

}  // namespace zlog
