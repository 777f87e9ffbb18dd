// The description of one module (a loaded ELF object, or an ELF file inspected offline):
// its file facts, exported functions, embedded debug data and external debug source.
#ifndef REPORTER_DEBUGINFO_ZENTRA_MODULE_INFO_H_
#define REPORTER_DEBUGINFO_ZENTRA_MODULE_INFO_H_

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/elf_image.h"
#include "platform/mapped_file.h"
#include "reporter/config/options_block.h"
#include "reporter/debuginfo/code_reader.h"
#include "reporter/debuginfo/embedded_debug_data.h"
#include "reporter/debuginfo/zentra_functions_list.h"

namespace zentralog {

class TZLDebugInfoSource;
class TZentraModuleOptionsEx;

enum TModuleType : std::uint8_t {
  mtUnknown = 0,
  mtProgram = 1,
  mtPackage = 2,
  mtLibrary = 3,
};

class TZentraModuleInfo final {
 public:
  // How the module's code bytes are reached.
  enum class CodeAccess {
    kProcessMemory,  // loaded in this process: read through the readable-memory test
    kFileImage,      // not loaded: read from the file's load segments
  };

  // Whether the options block's debug data is read and its password checked (not while
  // the modules list of a report or the leak report is gathered). Both happen when the
  // debug data is first asked for, not when the record is made.
  enum class DebugData { kSkip, kRead };

  // Describes the module at `handle`..`end` from its file: facts, exported functions, the
  // version note and the options of its options block. A file that cannot be read gives a
  // record with only the handle, the name and the type. `passwordRequest` (may be empty) is
  // asked, when the debug data is first needed, if the module's own password does not open
  // it. Reads whole symbol tables and the block's options: not for signal handlers.
  TZentraModuleInfo(std::uintptr_t handle, std::uintptr_t end, std::string fileName,
                    TModuleType type, CodeAccess access, DebugData debugData,
                    std::function<std::string()> passwordRequest = {});
  ~TZentraModuleInfo();
  TZentraModuleInfo(const TZentraModuleInfo&) = delete;
  TZentraModuleInfo& operator=(const TZentraModuleInfo&) = delete;

  // A record for an ELF file that is not loaded: its handle is the file's own load base,
  // so ELF virtual addresses of the file are its addresses. `password` opens the file's
  // debug data. nullptr when the file is not an ELF file.
  static std::unique_ptr<TZentraModuleInfo> describeFile(const std::string& fileName,
                                                         const std::string& password = "");

  std::uintptr_t handle() const { return handle_; }
  std::uintptr_t end() const { return end_; }
  bool contains(std::uintptr_t address) const { return address >= handle_ && address < end_; }
  const std::string& fileName() const { return fileName_; }
  const std::string& description() const { return description_; }
  const std::string& version() const { return version_; }
  std::uint32_t size() const { return size_; }
  TModuleType moduleType() const { return moduleType_; }
  const std::optional<std::filesystem::file_time_type>& lastModified() const {
    return lastModified_;
  }
  // The functions of the file's symbol tables, read when first asked for. Not thread-safe.
  const TZentraFunctionsList& functions() const;
  // The module's own options, read from its options block (defaults without one).
  TZentraModuleOptionsEx& options() const { return *options_; }
  bool hasOptionsBlock() const { return hasOptionsBlock_; }
  // Options-block version (the reporter's own without a block) and compilation date (0 when
  // unknown), in days since 30 December 1899.
  std::uint16_t blockVersion() const { return blockVersion_; }
  double compilationDate() const { return compilationDate_; }
  // The block's locations table; empty without a block.
  const std::vector<BlockLocation>& locations() const { return locations_; }

  // The module's ELF file as mapped when the record was made; empty when unreadable.
  std::span<const std::uint8_t> fileBytes() const { return file_.bytes(); }
  const platform::ElfImage& elfImage() const { return elf_; }
  // ELF virtual address of the file that corresponds to an address of the module.
  std::uint64_t fileAddressOf(std::uintptr_t address) const {
    return address - handle_ + elf_.loadBase();
  }

  const CodeReader& codeReader() const { return *codeReader_; }

  // Embedded debug data, taken from the module's options block; it replaces what the block
  // would give.
  void setDebugData(std::uint16_t version, std::vector<std::uint8_t> stream, std::string password,
                    bool passwordValid);
  // The accessors of the embedded debug data unpack it from the block (asking its password)
  // when first called; damaged debug data leaves the module without any. Not thread-safe.
  bool hasDebugData() const;
  bool debugPasswordValid() const;
  EmbeddedDebugData embeddedDebugData() const;
  // Where the stream's units lie; built on first use.
  const EmbeddedUnitIndex& embeddedUnitIndex() const;

  // The external debug source slot; empty until one is opened.
  std::unique_ptr<TZLDebugInfoSource>& externalSource() { return externalSource_; }

  // True while the file has the last-write time recorded when the record was made.
  bool fileUnchanged() const;

 private:
  void readFileFacts();
  // Lists the functions of the symbol tables once, when first asked for.
  void readFunctions() const;
  void readOptionsBlock(DebugData debugData, std::function<std::string()> passwordRequest);
  // Reads the block's debug data and password once, when asked for and not yet read.
  void loadDebugData() const;

  std::uintptr_t handle_;
  std::uintptr_t end_;
  std::string fileName_;
  std::string description_;
  std::string version_;
  std::uint32_t size_ = 0;
  TModuleType moduleType_;
  CodeAccess access_;
  std::optional<std::filesystem::file_time_type> lastModified_;
  platform::MappedFile file_;
  platform::ElfImage elf_;
  mutable bool functionsRead_ = false;
  mutable TZentraFunctionsList functions_;
  std::unique_ptr<CodeReader> codeReader_;
  std::unique_ptr<TZentraModuleOptionsEx> options_;
  bool hasOptionsBlock_ = false;
  std::uint16_t blockVersion_ = 0;
  double compilationDate_ = 0;
  std::vector<BlockLocation> locations_;
  // Set while the block's debug data is wanted but not read yet.
  mutable bool debugDataPending_ = false;
  std::function<std::string()> passwordRequest_;
  mutable std::uint16_t debugVersion_ = 0;
  mutable std::vector<std::uint8_t> debugStream_;
  mutable EmbeddedUnitIndex unitIndex_;
  mutable std::string debugPassword_;
  mutable bool debugPasswordValid_ = true;
  std::unique_ptr<TZLDebugInfoSource> externalSource_;
};

// "libQt6Core.so.6.4.2" gives "6.4.2"; names without a numeric version after ".so." give "".
std::string versionFromFileName(const std::string& fileName);

}  // namespace zentralog

#endif  // REPORTER_DEBUGINFO_ZENTRA_MODULE_INFO_H_
