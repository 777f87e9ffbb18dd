// The options record that drives the reporter for one module: dialogs, report and log
// contents, delivery, filters, after-error actions and the 158 customizable texts.
#ifndef REPORTER_CONFIG_ZENTRA_MODULE_OPTIONS_H_
#define REPORTER_CONFIG_ZENTRA_MODULE_OPTIONS_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "reporter/config/customized_texts.h"
#include "reporter/config/module_option_fields.h"
#include "reporter/config/zentra_exceptions_filters.h"

namespace zentralog {

// All 48 `ReportItems` bits set.
inline constexpr std::uint64_t kAllReportItems = 0xFFFF'FFFF'FFFFULL;

// The default sender address of e-mail.
inline constexpr std::string_view kDefaultSmtpFrom = "reports@zentralog.invalid";

// How an option of type T is read and set: texts by reference and from a view.
template <typename T>
struct OptionAccess {
  using Get = T;
  using Set = T;
};
template <>
struct OptionAccess<std::string> {
  using Get = const std::string&;
  using Set = std::string_view;
};

// Expansions of the options table inside the class: the accessors and the data members.
#define ZENTRALOG_OPTION_SETTER_STORE(Name, Type, member) \
  void Set##Name(OptionAccess<Type>::Set value) {         \
    store(member, Type(value));                           \
  }
#define ZENTRALOG_OPTION_SETTER_OWN(Name, Type, member)
#define ZENTRALOG_OPTION_ACCESSORS(Name, Type, member, setter, form, defaultValue) \
  OptionAccess<Type>::Get Name() const {                                           \
    return member;                                                                 \
  }                                                                                \
  ZENTRALOG_OPTION_SETTER_##setter(Name, Type, member)
#define ZENTRALOG_OPTION_MEMBER(Name, Type, member, ...) Type member{};

// Every setter, `Assign`, `SetDefaults` and `LoadFromStream` count as a change. After a
// change made outside `Assign`/`SetDefaults`/`LoadFromStream` (or at their end), `Apply`
// runs when the object was created with notify on and `ModuleFileName` names the module
// this code runs in. Not thread-safe: the reporter reads options under its handling lock.
class TZentraModuleOptions {
 public:
  // Starts with the defaults and update depth 0.
  TZentraModuleOptions(std::string moduleFileName, bool notify);
  TZentraModuleOptions(const TZentraModuleOptions&) = delete;
  TZentraModuleOptions& operator=(const TZentraModuleOptions&) = delete;
  virtual ~TZentraModuleOptions();

  // The virtual operations, in their slot order.

  // Runs after a change of a notifying object; the base does nothing.
  virtual void Apply();
  virtual void SetHandlingEnabled(bool value);
  virtual void SetFreezeDetection(bool value);
  // Copies every option except `HandlingEnabled`, `ModuleFileName` and the notify flag.
  // Assigning the object itself does nothing; a null `other` throws EConvertError.
  virtual void Assign(const TZentraModuleOptions* other);
  virtual void SetDefaults();
  // Appends the options stream to `stream`.
  virtual void SaveToStream(std::vector<std::uint8_t>& stream) const;
  // Creates (or truncates) the file and writes the options stream; false on failure.
  virtual bool SaveToFile(const std::string& fileName) const;
  // Reads the options stream from the start of `stream`. False when it is truncated: the
  // options read before that point keep their new values, the rest keep theirs. On success
  // `consumed` (when not null) receives the stream's length in bytes.
  virtual bool LoadFromStream(std::span<const std::uint8_t> stream, std::size_t* consumed);
  // Reads the options stream from a file; false when it cannot be read or is truncated.
  virtual bool LoadFromFile(const std::string& fileName);

  const std::string& ModuleFileName() const { return moduleFileName_; }
  bool Notify() const { return notify_; }
  std::int32_t UpdateDepth() const { return updateDepth_; }

  bool HandlingEnabled() const { return handlingEnabled_; }
  void SetLogErrorCount(std::int32_t value);  // 0 stores 1
  void SetReportItems(std::uint64_t value);   // only the 48 bits of kAllReportItems are kept

  // The accessors of every stored option (module_option_fields.h).
  ZENTRALOG_MODULE_OPTION_FIELDS(ZENTRALOG_OPTION_ACCESSORS, ZENTRALOG_OPTION_ACCESSORS)

  TZentraExceptionsFilters& Filters() { return filters_; }
  const TZentraExceptionsFilters& Filters() const { return filters_; }

  // Text `index` (< kTextCount).
  const std::string& Text(std::size_t index) const { return texts_.at(index); }
  void SetText(std::size_t index, std::string_view value);
  const TCustomizedTexts& Texts() const { return texts_; }
  const std::string& LanguageName() const { return languageName_; }
  void SetLanguageName(std::string_view value) { store(languageName_, std::string(value)); }

  // The full log file name for `moduleFileName`, or for `ModuleFileName` when that is empty
  // (rules in log_file_name.h; the default folder is logFolder(), the computer the host).
  std::string LogFileName(std::string_view moduleFileName) const;

 protected:
  // Counts one change: publishes through `Apply` unless inside an update.
  void Changed();

  // Stores `value` in a field and counts the change.
  template <typename T>
  void store(T& field, T value) {
    field = std::move(value);
    Changed();
  }

  // For subclasses whose setters decide themselves when to count a change.
  void storeFreezeDetection(bool value) { freezeDetection_ = value; }
  void storeHandlingEnabled(bool value) { handlingEnabled_ = value; }

 private:
  friend class TZentraExceptionsFilters;
  class UpdateScope;

  template <typename Self, typename Visitor>
  static void visitStream(Self& self, Visitor& visitor);

  const std::string moduleFileName_;
  const bool notify_;
  const bool ownModule_;
  std::int32_t updateDepth_ = 0;

  bool handlingEnabled_ = true;
  ZENTRALOG_MODULE_OPTION_FIELDS(ZENTRALOG_OPTION_MEMBER, ZENTRALOG_OPTION_MEMBER)
  TZentraExceptionsFilters filters_{*this};
  TCustomizedTexts texts_;
  std::string languageName_;
};

#undef ZENTRALOG_OPTION_MEMBER
#undef ZENTRALOG_OPTION_ACCESSORS
#undef ZENTRALOG_OPTION_SETTER_OWN
#undef ZENTRALOG_OPTION_SETTER_STORE

}  // namespace zentralog

#endif  // REPORTER_CONFIG_ZENTRA_MODULE_OPTIONS_H_
