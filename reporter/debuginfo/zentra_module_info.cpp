/*
 * Builds the record the reporter keeps for a loaded module or a module file. The constructor picks
 * how code is read: from live process memory or from the file's load segments. It records file
 * size, write time, description and version, then loads the options block. When no block is found
 * and debug data is wanted, it opens an external debug source instead. The embedded debug data and
 * the function list are loaded only on first use, by const accessors that fill state once.
 * setDebugData can replace that debug data.
 */
#include "reporter/debuginfo/zentra_module_info.h"

#include <system_error>

#include "platform/loaded_modules.h"
#include "platform/readable_memory.h"
#include "reporter/config/module_options_loader.h"
#include "reporter/config/own_module.h"
#include "reporter/config/zentra_module_options_ex.h"
#include "reporter/debuginfo/debug_info_source.h"
#include "reporter/debuginfo/locate_address.h"
#include "reporter/debuginfo/module_description.h"

namespace zentralog {

namespace {

// Code of a module loaded in this process, read only where the memory is readable.
class ProcessCodeReader final : public CodeReader {
 public:
  bool readCode(std::uintptr_t address, std::span<std::uint8_t> out) const override {
    return platform::readMemory(reinterpret_cast<const void*>(address), out.data(), out.size());
  }
};

// Code of a module file, read from the bytes its load segments map.
class FileCodeReader final : public CodeReader {
 public:
  // Holds a reference to the module that creates it in its constructor, so it must not outlive
  // that module.
  explicit FileCodeReader(const TZentraModuleInfo& module) : module_(module) {}
  bool readCode(std::uintptr_t address, std::span<std::uint8_t> out) const override {
    return module_.elfImage().readAtAddress(module_.fileAddressOf(address), out);
  }

 private:
  const TZentraModuleInfo& module_;
};

}  // namespace

// Takes what follows the last ".so." when it is only digits and dots, with no dot at either end.
// "libx.so.1.2.3" gives "1.2.3", while "libx.so.1." and "libx.so" give empty.
std::string versionFromFileName(const std::string& fileName) {
  const std::size_t so = fileName.rfind(".so.");
  if (so == std::string::npos) {
    return {};
  }
  const std::string version = fileName.substr(so + 4);
  const bool numeric = !version.empty() &&
                       version.find_first_not_of("0123456789.") == std::string::npos &&
                       version.front() != '.' && version.back() != '.';
  return numeric ? version : std::string();
}

TZentraModuleInfo::TZentraModuleInfo(std::uintptr_t handle, std::uintptr_t end,
                                     std::string fileName, TModuleType type, CodeAccess access,
                                     DebugData debugData,
                                     std::function<std::string()> passwordRequest)
    : handle_(handle),
      end_(end),
      fileName_(std::move(fileName)),
      moduleType_(type),
      access_(access) {
  if (access == CodeAccess::kProcessMemory) {
    codeReader_ = std::make_unique<ProcessCodeReader>();
  } else {
    // The reader only stores *this here and reads through it later, once elf_ has been parsed.
    codeReader_ = std::make_unique<FileCodeReader>(*this);
  }
  readFileFacts();
  // This sets hasOptionsBlock_, which decides below whether an external debug source is opened.
  readOptionsBlock(debugData, std::move(passwordRequest));
  if (!hasOptionsBlock_ && debugData == DebugData::kRead) {
    OpenExternalDebugSource(*this, externalSource_);
  }
}

TZentraModuleInfo::~TZentraModuleInfo() = default;

std::unique_ptr<TZentraModuleInfo> TZentraModuleInfo::describeFile(const std::string& fileName,
                                                                   const std::string& password) {
  platform::MappedFile file;
  platform::ElfImage image;
  if (!file.open(fileName) || !image.parse(file.bytes())) {
    return nullptr;
  }
  // The end is the load base plus the file size, raised to the end of any function symbol lying
  // beyond it.
  std::uint64_t end = image.loadBase() + file.bytes().size();
  for (const platform::ElfSymbol& symbol : image.functionSymbols()) {
    end = std::max(end, symbol.address + symbol.size);
  }
  // The password is captured by value, so the request keeps working after the caller's string is
  // gone.
  return std::make_unique<TZentraModuleInfo>(image.loadBase(), end, fileName, mtUnknown,
                                             CodeAccess::kFileImage, DebugData::kRead,
                                             [password] { return password; });
}

void TZentraModuleInfo::readFileFacts() {
  std::error_code error;
  const std::uintmax_t fileSize = std::filesystem::file_size(fileName_, error);
  // An unreadable size is stored as 0. The write time is kept only when readable; without it,
  // fileUnchanged() reports false.
  size_ = error ? 0 : static_cast<std::uint32_t>(fileSize);
  const std::filesystem::file_time_type written =
      std::filesystem::last_write_time(fileName_, error);
  if (!error) {
    lastModified_ = written;
  }
  version_ = versionFromFileName(fileName_);
  if (!file_.open(fileName_) || !elf_.parse(file_.bytes())) {
    return;
  }
  if (const std::optional<ModuleDescription> described = moduleDescriptionOf(elf_)) {
    description_ = described->description;
    version_ = described->version;
  }
}

void TZentraModuleInfo::readFunctions() const {
  if (functionsRead_) {
    return;
  }
  functionsRead_ = true;
  for (const platform::ElfSymbol& symbol : elf_.functionSymbols()) {
    // Symbol addresses are rebased from the file's load base to handle_. Load base 0x400000,
    // symbol 0x401230 and handle 0x7f0000000000 give 0x7f0000001230.
    functions_.add({symbol.name,
                    static_cast<std::uintptr_t>(handle_ + (symbol.address - elf_.loadBase())),
                    static_cast<std::uint32_t>(symbol.size)});
  }
  functions_.sort();
}

const TZentraFunctionsList& TZentraModuleInfo::functions() const {
  readFunctions();
  return functions_;
}

void TZentraModuleInfo::readOptionsBlock(DebugData debugData,
                                         std::function<std::string()> passwordRequest) {
  options_ = std::make_unique<TZentraModuleOptionsEx>(fileName_, /*notify=*/true, handle_,
                                                      moduleType_ == mtProgram);
  ModuleOptionsSource source;
  source.fileName = fileName_;
  source.loadAddress = handle_;
  source.reporterModule = namesCurrentModule(fileName_);
  // Only the options are read here; the debug data waits for loadDebugData().
  source.withDebugData = false;
  ModuleBlockInfo block = loadModuleOptions(*options_, source);
  hasOptionsBlock_ = block.found;
  blockVersion_ = block.version;
  compilationDate_ = block.date;
  locations_ = std::move(block.locations);
  // Unpacking the debug data costs far more than the options: it waits for the first
  // lookup, so that a program starts without it.
  debugDataPending_ = block.found && debugData == DebugData::kRead;
  passwordRequest_ = std::move(passwordRequest);
}

void TZentraModuleInfo::loadDebugData() const {
  if (!debugDataPending_) {
    return;
  }
  // Cleared before loading, so a failed load is not repeated on each query.
  debugDataPending_ = false;
  // Only a loaded module can answer the password request through its exports.
  std::optional<platform::ScopedLoadedModuleHandle> loaded;
  // The scoped handle is released when this method returns.
  if (access_ == CodeAccess::kProcessMemory) {
    loaded.emplace(fileName_);
  }
  ModuleOptionsSource source;
  source.fileName = fileName_;
  source.handle = loaded ? loaded->get() : nullptr;
  source.loadAddress = handle_;
  source.reporterModule = namesCurrentModule(fileName_);
  source.ownPasswordRequest = passwordRequest_;
  std::optional<ModuleDebugData> debug = loadModuleDebugData(source);
  if (!debug) {
    return;
  }
  // The data takes the version that the options block reported.
  debugVersion_ = blockVersion_;
  debugStream_ = std::move(debug->stream);
  debugPassword_ = std::move(debug->password);
  debugPasswordValid_ = debug->passwordValid != 0;
}

void TZentraModuleInfo::setDebugData(std::uint16_t version, std::vector<std::uint8_t> stream,
                                     std::string password, bool passwordValid) {
  debugDataPending_ = false;
  debugVersion_ = version;
  debugStream_ = std::move(stream);
  debugPassword_ = std::move(password);
  debugPasswordValid_ = passwordValid;
  // The reset index is rebuilt from the new stream by the next embeddedUnitIndex().
  unitIndex_ = EmbeddedUnitIndex();
}

bool TZentraModuleInfo::hasDebugData() const {
  loadDebugData();
  return !debugStream_.empty();
}

bool TZentraModuleInfo::debugPasswordValid() const {
  loadDebugData();
  return debugPasswordValid_;
}

EmbeddedDebugData TZentraModuleInfo::embeddedDebugData() const {
  loadDebugData();
  return {debugStream_, debugVersion_, debugPassword_, debugPasswordValid_, handle_};
}

const EmbeddedUnitIndex& TZentraModuleInfo::embeddedUnitIndex() const {
  loadDebugData();
  // Built once on first call, from the lazily loaded data.
  if (!unitIndex_.built()) {
    unitIndex_.build(embeddedDebugData());
  }
  return unitIndex_;
}

bool TZentraModuleInfo::fileUnchanged() const {
  std::error_code error;
  const std::filesystem::file_time_type written =
      std::filesystem::last_write_time(fileName_, error);
  // False when the time cannot be read now or was not recorded at construction.
  return !error && lastModified_ && written == *lastModified_;
}

}  // namespace zentralog
