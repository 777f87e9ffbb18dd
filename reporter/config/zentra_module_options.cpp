/*
 * Implements the module options object. Every setter stores through `store`, which calls
 * `Changed`; `Changed` runs `Apply` only at update depth 0, with notify on and for the running
 * module. `Assign`, `SetDefaults` and `LoadFromStream` wrap their many setter calls in an
 * `UpdateScope` and call `Changed` once afterwards. The binary stream is walked in one field order
 * by `visitStream`, with `SaveVisitor` writing through `OptionsStreamWriter` and `LoadVisitor`
 * reading through `OptionsStreamReader`. The loader stores through the setters, so their
 * adjustments and overrides also apply on load.
 */
#include "reporter/config/zentra_module_options.h"

#include <type_traits>
#include <utility>

#include "reporter/config/log_file_name.h"
#include "reporter/config/option_flags.h"
#include "reporter/config/options_stream.h"
#include "reporter/config/own_module.h"
#include "reporter/config/user_folders.h"
#include "reporter/config/zentra_errors.h"
#include "reporter/support/whole_file.h"

namespace zentralog {

namespace {

// An options file larger than this is not an options file.
constexpr std::size_t kMaxOptionsFileSize = 64 * 1024 * 1024;

// Writes each value with the writer call for its type. `option` calls only the getter; it takes
// the setter pointer so that `visitStream` can call both visitors alike.
class SaveVisitor final {
 public:
  explicit SaveVisitor(std::vector<std::uint8_t>& out) : writer_(out) {}

  void field(const bool& value) { writer_.putU8(value ? 1 : 0); }
  void field(const std::uint8_t& value) { writer_.putU8(value); }
  void field(const std::uint16_t& value) { writer_.putU16(value); }
  void field(const std::int32_t& value) { writer_.putI32(value); }
  // A std::uint64_t goes out as 48 bits, the width that `SetReportItems` keeps.
  void field(const std::uint64_t& value) { writer_.putU48(value); }
  void field(const std::string& value) { writer_.putText(value); }

  template <typename Get, typename Set>
  void option(const TZentraModuleOptions& options, Get (TZentraModuleOptions::*get)() const,
              void (TZentraModuleOptions::*)(Set)) {
    field((options.*get)());
  }

  void filters(const TZentraExceptionsFilters& filters) {
    // The count comes first and the seven fields follow in the same order that
    // `LoadVisitor::filters` reads them; changing one order without the other misaligns every
    // later field.
    writer_.putI32(static_cast<std::int32_t>(filters.Count()));
    for (const TZentraExceptionFilter& filter : filters) {
      field(filter.FilterActive);
      field(filter.FilterClassName);
      field(filter.FilterMessage);
      field(filter.FilterExceptionKind);
      field(filter.FilterDialog);
      field(filter.FilterHandler);
      field(filter.FilterAction);
    }
  }

 private:
  OptionsStreamWriter writer_;
};

// Throws StreamTruncated at the first field that runs past the data; what was read before
// that point stays stored.
class LoadVisitor final {
 public:
  explicit LoadVisitor(std::span<const std::uint8_t> data) : reader_(data) {}

  void field(bool& value) { value = reader_.getU8() != 0; }
  void field(std::uint8_t& value) { value = reader_.getU8(); }
  void field(std::uint16_t& value) { value = reader_.getU16(); }
  void field(std::int32_t& value) { value = reader_.getI32(); }
  void field(std::uint64_t& value) { value = reader_.getU48(); }
  void field(std::string& value) { value = reader_.getText(); }

  // Stores through the setter, so that options whose setter adjusts the value or is
  // overridden load the way they are set.
  template <typename Get, typename Set>
  void option(TZentraModuleOptions& options, Get (TZentraModuleOptions::*)() const,
              void (TZentraModuleOptions::*set)(Set)) {
    // `Get` is `const std::string&` for texts, so the const and the reference are stripped to get
    // a plain, default-built value to read into.
    std::remove_cvref_t<Get> value{};
    field(value);
    (options.*set)(std::move(value));
  }

  void filters(TZentraExceptionsFilters& filters) {
    // Cleared first, so a stream cut short inside the list leaves only the filters read so far. A
    // count of zero or less reads no filter.
    filters.Clear();
    const std::int32_t count = reader_.getI32();
    for (std::int32_t i = 0; i < count; ++i) {
      TZentraExceptionFilter filter;
      field(filter.FilterActive);
      field(filter.FilterClassName);
      field(filter.FilterMessage);
      field(filter.FilterExceptionKind);
      field(filter.FilterDialog);
      field(filter.FilterHandler);
      field(filter.FilterAction);
      filters.Add(filter);
    }
  }

  std::size_t position() const { return reader_.position(); }

 private:
  OptionsStreamReader reader_;
};

}  // namespace

// Raises the update depth for its lifetime.
class TZentraModuleOptions::UpdateScope final {
 public:
  explicit UpdateScope(TZentraModuleOptions& options) : options_(options) {
    // Depths nest: `Changed` publishes only after the outermost scope has left and the depth is
    // back to 0.
    ++options_.updateDepth_;
  }
  UpdateScope(const UpdateScope&) = delete;
  UpdateScope& operator=(const UpdateScope&) = delete;
  ~UpdateScope() { --options_.updateDepth_; }

 private:
  TZentraModuleOptions& options_;
};

TZentraModuleOptions::TZentraModuleOptions(std::string moduleFileName, bool notify)
    : moduleFileName_(std::move(moduleFileName)),
      notify_(notify),
      ownModule_(notify_ && namesCurrentModule(moduleFileName_)) {
  // Runs during base construction, so the virtual setters and `Apply` reached from here are the
  // base versions, not a subclass's.
  SetDefaults();
}

TZentraModuleOptions::~TZentraModuleOptions() = default;

void TZentraModuleOptions::Changed() {
  if (updateDepth_ <= 0 && notify_ && ownModule_) {
    Apply();
  }
}

void TZentraModuleOptions::Apply() {}

void TZentraModuleOptions::SetHandlingEnabled(bool value) {
  store(handlingEnabled_, value);
}

void TZentraModuleOptions::SetFreezeDetection(bool value) {
  store(freezeDetection_, value);
}

void TZentraModuleOptions::SetLogErrorCount(std::int32_t value) {
  // For example, 0 is stored as 1, while 5 or -3 are stored unchanged.
  store(logErrorCount_, value == 0 ? 1 : value);
}

void TZentraModuleOptions::SetText(std::size_t index, std::string_view value) {
  // `at` throws std::out_of_range for an index of kTextCount or more, before anything is stored.
  store(texts_.at(index), std::string(value));
}

void TZentraModuleOptions::SetReportItems(std::uint64_t value) {
  // For example, 0x1000000000001 stores 1.
  store(reportItems_, value & kAllReportItems);  // the set has 48 bits
}

// The stream's field order; both directions walk it, so they cannot drift apart.
template <typename Self, typename Visitor>
void TZentraModuleOptions::visitStream(Self& self, Visitor& v) {
#define ZENTRALOG_VISIT_OPTION(Name, ...) \
  v.option(self, &TZentraModuleOptions::Name, &TZentraModuleOptions::Set##Name);
#define ZENTRALOG_SKIP_OPTION(...)
  // The first pass visits the options in the table's first slot, then the filters, then the second
  // pass visits those in its second slot. The stream thus runs: first-slot options, filters,
  // second-slot options, texts, language name.
  ZENTRALOG_MODULE_OPTION_FIELDS(ZENTRALOG_VISIT_OPTION, ZENTRALOG_SKIP_OPTION)
  v.filters(self.filters_);
  ZENTRALOG_MODULE_OPTION_FIELDS(ZENTRALOG_SKIP_OPTION, ZENTRALOG_VISIT_OPTION)
#undef ZENTRALOG_SKIP_OPTION
#undef ZENTRALOG_VISIT_OPTION
  for (auto& text : self.texts_) {
    // The texts go in index order, with no count written before them.
    v.field(text);
  }
  v.field(self.languageName_);
}

void TZentraModuleOptions::Assign(const TZentraModuleOptions* other) {
  if (other == nullptr) {
    throw EConvertError("Impossible to assign nil as TZentraModuleOptions.");
  }
  if (other == this) {
    return;
  }
  {
    // Inside this scope the setters do not publish; the single `Changed` after the block does.
    UpdateScope update(*this);
    filters_.Clear();
    for (const TZentraExceptionFilter& filter : other->Filters()) {
      filters_.Add(filter);
    }
    for (std::size_t i = 0; i < kTextCount; ++i) {
      SetText(i, other->Text(i));
    }
    SetLanguageName(other->LanguageName());
#define ZENTRALOG_COPY_OPTION(Name, ...) Set##Name(other->Name());
    // Goes through the setters, so overrides and adjustments apply. `HandlingEnabled` is not in
    // the table, so it is not copied.
    ZENTRALOG_MODULE_OPTION_FIELDS(ZENTRALOG_COPY_OPTION, ZENTRALOG_COPY_OPTION)
#undef ZENTRALOG_COPY_OPTION
  }
  Changed();
}

void TZentraModuleOptions::SetDefaults() {
  {
    UpdateScope update(*this);
    for (std::size_t i = 0; i < kTextCount; ++i) {
      SetText(i, defaultText(i));
    }
    SetLanguageName(kDefaultLanguageName);
#define ZENTRALOG_DEFAULT_OPTION(Name, Type, member, setter, form, defaultValue) \
  Set##Name(defaultValue);
    ZENTRALOG_MODULE_OPTION_FIELDS(ZENTRALOG_DEFAULT_OPTION, ZENTRALOG_DEFAULT_OPTION)
#undef ZENTRALOG_DEFAULT_OPTION
    filters_.Clear();
    // `HandlingEnabled` lies outside the table, so it is reset here on its own.
    SetHandlingEnabled(true);
  }
  Changed();
}

std::string TZentraModuleOptions::LogFileName(std::string_view moduleFileName) const {
  LogFileNameParts parts;
  // An empty argument falls back to this object's module name.
  parts.moduleFileName = moduleFileName.empty() ? moduleFileName_ : std::string(moduleFileName);
  parts.logLocation = logLocation_;
  parts.computerNameInLogName = hasFlag(reportFlags_, ReportFlag::kComputerNameInLogName);
  if (parts.computerNameInLogName) {
    // The computer name is looked up only when the flag puts it in the name.
    parts.computerName = computerName();
  }
  parts.defaultFolder = logFolder();
  return composeLogFileName(parts);
}

void TZentraModuleOptions::SaveToStream(std::vector<std::uint8_t>& stream) const {
  SaveVisitor visitor(stream);
  visitStream(*this, visitor);
}

bool TZentraModuleOptions::SaveToFile(const std::string& fileName) const {
  std::vector<std::uint8_t> stream;
  SaveToStream(stream);
  return writeWholeFile(fileName, stream);
}

bool TZentraModuleOptions::LoadFromStream(std::span<const std::uint8_t> stream,
                                          std::size_t* consumed) {
  bool complete = true;
  {
    UpdateScope update(*this);
    LoadVisitor visitor(stream);
    try {
      // When the stream is truncated, `consumed` is left untouched.
      visitStream(*this, visitor);
      if (consumed != nullptr) {
        *consumed = visitor.position();
      }
    } catch (const StreamTruncated&) {
      complete = false;
    }
  }
  // Runs even after truncation, so values that were partly loaded are still published.
  Changed();
  return complete;
}

bool TZentraModuleOptions::LoadFromFile(const std::string& fileName) {
  const std::optional<std::vector<std::uint8_t>> bytes =
      readWholeFile<std::vector<std::uint8_t>>(fileName, kMaxOptionsFileSize);
  // Fails when `readWholeFile`, given the 64 MiB cap, returns nothing. Bytes after the options
  // stream are ignored, since nothing asks for the consumed length.
  return bytes && LoadFromStream(*bytes, nullptr);
}

}  // namespace zentralog
