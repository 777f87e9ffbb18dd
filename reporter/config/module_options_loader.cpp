/*
 * Fills a module's options record from the block in its file. When debug data is wanted, that part
 * is read in a second pass, and the module's password is checked against the block's password
 * check. For any module other than the reporter's own, a shared copy of its options is loaded
 * last. The password tried last stays set as the process-wide cipher key.
 */
#include "reporter/config/module_options_loader.h"

#include "reporter/config/cipher.h"
#include "reporter/config/password_request.h"
#include "reporter/config/shared_options.h"

namespace zentralog {

namespace {

// Sets the process-wide key from `password` and tells whether it opens the block.
void tryPassword(const std::string& password, std::uint32_t check, ModuleDebugData& info) {
  // The password is kept and set as the cipher key even when it fails, so a failed second try
  // leaves its own text as the key.
  info.password = password;
  setCipherPassword(password);
  info.passwordValid = passwordCheckMatches(check, cipherKeyFromPassword(password)) ? 1 : 0;
}

void checkPassword(const ModuleOptionsSource& module, std::uint32_t check, ModuleDebugData& info) {
  // A module that gives no answer counts as an empty password. The reporter's own request is asked
  // only when this fails and the module is not the reporter's. An empty function also counts as an
  // empty password.
  tryPassword(requestModulePassword(module.handle, module.exceptionRecord).value_or(""), check,
              info);
  if (info.passwordValid == 0 && !module.reporterModule) {
    tryPassword(module.ownPasswordRequest ? module.ownPasswordRequest() : std::string(), check,
                info);
  }
}

void loadSharedCopy(TZentraModuleOptions& options, std::uintptr_t loadAddress) {
  const auto shared = readSharedOptions(loadAddress);
  // A missing or empty copy, or one whose flag byte is 0, leaves the block's values in place.
  // Otherwise the bytes after the flag byte are loaded over them.
  if (!shared || shared->empty() || (*shared)[0] == 0) {
    return;
  }
  options.LoadFromStream(std::span<const std::uint8_t>(*shared).subspan(1), nullptr);
}

}  // namespace

ModuleBlockInfo loadModuleOptions(TZentraModuleOptions& options,
                                  const ModuleOptionsSource& module) {
  ModuleBlockInfo info;
  const auto block = readModuleOptionsBlock(module.fileName, BlockParts::kOptionsOnly);
  // Options read before a failure keep their values, but the result still has `found` false.
  if (!block || !options.LoadFromStream(block->optionsStream, nullptr)) {
    return info;
  }
  if (module.withDebugData) {
    // Read apart, so that damaged debug data still leaves the options read above in place.
    std::optional<ModuleDebugData> debug = loadModuleDebugData(module);
    if (!debug) {
      return info;
    }
    info.password = std::move(debug->password);
    info.passwordValid = debug->passwordValid;
    info.debugData = std::move(debug->stream);
  }
  // `found` turns true only after the debug part, when asked for, has been read.
  info.found = true;
  info.version = block->version;
  info.date = block->date;
  info.locations = block->locations;
  info.leakSwitches = block->leakSwitches;
  info.leakFromMainModule = block->leakFromMainModule;
  if (!module.reporterModule) {
    // Loaded after the block, so the shared copy's values win.
    loadSharedCopy(options, module.loadAddress);
  }
  return info;
}

std::optional<ModuleDebugData> loadModuleDebugData(const ModuleOptionsSource& module) {
  std::optional<ZentraOptionsBlock> block =
      readModuleOptionsBlock(module.fileName, BlockParts::kWithDebugData);
  if (!block || !block->debugData) {
    return std::nullopt;
  }
  ModuleDebugData debug;
  // Without a password check, no password is asked and `passwordValid` keeps its default of 1.
  if (block->passwordCheck) {
    checkPassword(module, *block->passwordCheck, debug);
  }
  debug.stream = std::move(*block->debugData);
  return debug;
}

}  // namespace zentralog
