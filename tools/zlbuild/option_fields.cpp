/*
 * Maps option names to values in a TZentraModuleOptions. kFields pairs each option name with its
 * getter and setter, typed by a variant whose alternative decides how the value is formatted and
 * parsed. describeOptions turns every field, filter and text, then the language name, into
 * "name=value" lines. assignOption parses a single pair by looking in that table first, then
 * LanguageName, then Text[i], then Filter[i]. Text values pass through escapeValue and
 * unescapeValue, so no line break reaches a line.
 */
#include "tools/zlbuild/option_fields.h"

#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <limits>
#include <utility>
#include <variant>

namespace zlbuild {

namespace {

using O = zentralog::TZentraModuleOptions;

template <typename T>
struct Field {
  // Pointers to member functions, called as (options.*get)() and (options.*set)(value).
  T (O::*get)() const;
  void (O::*set)(T);
};
using BoolField = Field<bool>;
using U8Field = Field<std::uint8_t>;
using U16Field = Field<std::uint16_t>;
using I32Field = Field<std::int32_t>;
using U64Field = Field<std::uint64_t>;
struct TextField {
  const std::string& (O::*get)() const;
  void (O::*set)(std::string_view);
};

struct OptionField {
  std::string_view name;
  std::variant<BoolField, U8Field, U16Field, I32Field, U64Field, TextField> access;
  bool hex;  // a bit set, shown in hexadecimal
};

// The accessor pair of an option of type T.
template <typename T>
struct FieldOf {
  using Access = Field<T>;
};
// Text options return a const reference and take a string_view, so they need their own pair type.
template <>
struct FieldOf<std::string> {
  using Access = TextField;
};

// The generator macro is passed for both arguments of the option list, so each entry of either
// kind becomes a row: its stringized name, getter Name, setter SetName, and hex when its form is
// kBitSet.
const OptionField kFields[] = {
#define ZLBUILD_OPTION_FIELD(Name, Type, member, setter, form, defaultValue) \
  {#Name, FieldOf<Type>::Access{&O::Name, &O::Set##Name},                    \
   zentralog::OptionForm::form == zentralog::OptionForm::kBitSet},
    ZENTRALOG_MODULE_OPTION_FIELDS(ZLBUILD_OPTION_FIELD, ZLBUILD_OPTION_FIELD)
#undef ZLBUILD_OPTION_FIELD
};

// Separates the seven parts of a filter value.
constexpr std::string_view kFilterSeparator = "|";

// Accepts an optional '-' (signed T only), an optional 0x or 0X prefix, then digits with nothing
// left over. "-0x10" for int32 gives -16, while "+5", " 5", "0x" and "-" fail. Unsigned types
// reject any sign.
template <typename T>
std::optional<T> parseNumber(std::string_view text, std::uint64_t limit) {
  bool negative = false;
  if (!text.empty() && text.front() == '-' && std::numeric_limits<T>::is_signed) {
    negative = true;
    text.remove_prefix(1);
  }
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  std::uint64_t magnitude = 0;
  const auto [end, status] =
      std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
  if (text.empty() || status != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  if (negative) {
    // For int32 the lowest is -2147483648, so "-2147483648" is the most negative value accepted;
    // `limit` does not apply to negatives.
    const auto lowest = static_cast<std::int64_t>(std::numeric_limits<T>::min());
    if (magnitude > static_cast<std::uint64_t>(-lowest)) {
      return std::nullopt;
    }
    return static_cast<T>(-static_cast<std::int64_t>(magnitude));
  }
  // `limit` can be below T's maximum, so one type can carry a narrower range.
  if (magnitude > limit) {
    return std::nullopt;
  }
  return static_cast<T>(magnitude);
}

template <typename T>
std::uint64_t limitOf() {
  return static_cast<std::uint64_t>(std::numeric_limits<T>::max());
}

std::optional<bool> parseBool(std::string_view text) {
  if (text == "true" || text == "1") {
    return true;
  }
  if (text == "false" || text == "0") {
    return false;
  }
  return std::nullopt;
}

std::string formatNumber(std::uint64_t value, bool hex) {
  char text[32];
  // Bit-set fields print as e.g. "0x1F", all others in decimal.
  std::snprintf(text, sizeof text, hex ? "0x%" PRIX64 : "%" PRIu64, value);
  return text;
}

std::string formatValue(const O& options, const OptionField& field) {
  return std::visit(
      [&](const auto& access) -> std::string {
        using Access = std::decay_t<decltype(access)>;
        const auto value = (options.*access.get)();
        if constexpr (std::is_same_v<Access, TextField>) {
          return escapeValue(value);
        } else if constexpr (std::is_same_v<Access, BoolField>) {
          return value ? "true" : "false";
        } else if constexpr (std::is_same_v<Access, I32Field>) {
          // Signed values go through to_string, since formatNumber takes an unsigned 64-bit value.
          return std::to_string(value);
        } else {
          return formatNumber(value, field.hex);
        }
      },
      field.access);
}

// Parses `value` for `field` and stores it; false for a bad value.
bool assignValue(O& options, const OptionField& field, std::string_view value) {
  return std::visit(
      [&](const auto& access) -> bool {
        using Access = std::decay_t<decltype(access)>;
        if constexpr (std::is_same_v<Access, TextField>) {
          // A bad escape stores nothing and reports failure.
          const auto text = unescapeValue(value);
          if (text) {
            (options.*access.set)(*text);
          }
          return text.has_value();
        } else {
          using T = std::decay_t<decltype((options.*access.get)())>;
          std::optional<T> parsed;
          if constexpr (std::is_same_v<T, bool>) {
            parsed = parseBool(value);
          } else if constexpr (std::is_same_v<Access, U64Field>) {
            // 64-bit fields are capped at kAllReportItems rather than the type's maximum, so
            // anything above it is rejected.
            parsed = parseNumber<T>(value, zentralog::kAllReportItems);
          } else {
            parsed = parseNumber<T>(value, limitOf<T>());
          }
          if (parsed) {
            (options.*access.set)(*parsed);
          }
          return parsed.has_value();
        }
      },
      field.access);
}

std::string describeFilter(const zentralog::TZentraExceptionFilter& filter) {
  // An active filter with numbers 3, 0, 2, 1, class "EFoo" and message "a|b" gives
  // "1|3|0|2|1|EFoo|a\x7Cb".
  std::string text = filter.FilterActive ? "1" : "0";
  for (std::uint8_t number : {filter.FilterExceptionKind, filter.FilterDialog, filter.FilterHandler,
                              filter.FilterAction}) {
    text += kFilterSeparator;
    text += std::to_string(number);
  }
  text += kFilterSeparator;
  // Escaping the separator inside the two texts keeps a written filter at exactly seven parts when
  // split again.
  text += escapeValue(filter.FilterClassName, kFilterSeparator);
  text += kFilterSeparator;
  text += escapeValue(filter.FilterMessage, kFilterSeparator);
  return text;
}

std::optional<zentralog::TZentraExceptionFilter> parseFilter(std::string_view value) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t bar = value.find(kFilterSeparator, start);
    // At the last part bar is npos, and the oversized count makes substr take the rest; "a||b"
    // gives three parts, the middle one empty.
    parts.push_back(value.substr(start, bar - start));
    if (bar == std::string_view::npos) {
      break;
    }
    start = bar + 1;
  }
  // A bar not escaped in class or message makes more than seven parts and is refused.
  if (parts.size() != 7) {
    return std::nullopt;
  }
  zentralog::TZentraExceptionFilter filter;
  const auto active = parseBool(parts[0]);
  std::uint8_t* numbers[] = {&filter.FilterExceptionKind, &filter.FilterDialog,
                             &filter.FilterHandler, &filter.FilterAction};
  for (std::size_t i = 0; i < 4; ++i) {
    // Each of the four numbers is 0 to 255, decimal or 0x hex.
    const auto number = parseNumber<std::uint8_t>(parts[i + 1], 255);
    if (!number) {
      return std::nullopt;
    }
    *numbers[i] = *number;
  }
  const auto className = unescapeValue(parts[5]);
  const auto message = unescapeValue(parts[6]);
  // The filter is returned only when every part parsed; "1" and "0" are accepted for active as
  // well as "true" and "false".
  if (!active || !className || !message) {
    return std::nullopt;
  }
  filter.FilterActive = *active;
  filter.FilterClassName = *className;
  filter.FilterMessage = *message;
  return filter;
}

// The index of "Prefix[i]", or nothing when `name` is not of that form.
std::optional<std::size_t> indexedName(std::string_view name, std::string_view prefix) {
  // Needs at least "Prefix[" plus one character and "]": with prefix "Text", "Text[12]" gives 12,
  // "Text[]" is too short, and "Text[-1]" fails.
  if (name.size() < prefix.size() + 3 || name.substr(0, prefix.size()) != prefix ||
      name[prefix.size()] != '[' || name.back() != ']') {
    return std::nullopt;
  }
  return parseNumber<std::size_t>(name.substr(prefix.size() + 1, name.size() - prefix.size() - 2),
                                  limitOf<std::uint32_t>());
}

bool assignFilter(O& options, std::size_t index, std::string_view value, std::string& error) {
  zentralog::TZentraExceptionsFilters& filters = options.Filters();
  // An index equal to Count is allowed and means a new filter at the end.
  if (index > filters.Count()) {
    error = "filter index " + std::to_string(index) + " beyond the " +
            std::to_string(filters.Count()) + " filters";
    return false;
  }
  // An empty value deletes the filter at the index.
  if (value.empty()) {
    if (index == filters.Count()) {
      error = "no filter " + std::to_string(index) + " to delete";
      return false;
    }
    filters.Delete(index);
    return true;
  }
  const auto filter = parseFilter(value);
  if (!filter) {
    error = "bad filter '" + std::string(value) +
            "' (expected active|kind|dialog|handler|action|class|message)";
    return false;
  }
  // Filters can be added only one past the end: with 2 filters, Filter[2] adds one and Filter[3]
  // fails.
  if (index == filters.Count()) {
    filters.Add(*filter);
  } else {
    filters.Replace(index, *filter);
  }
  return true;
}

}  // namespace

// Backslash, CR, LF and tab get two-character escapes; other control bytes, DEL and any character
// in alsoEscaped become \xHH in uppercase hex, and bytes from 0x80 up pass unchanged. The
// backslash test comes first, so listing '\\' in alsoEscaped changes nothing.
std::string escapeValue(std::string_view text, std::string_view alsoEscaped) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (byte < 0x20 || byte == 0x7F || alsoEscaped.find(c) != std::string_view::npos) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

// Reverses escapeValue; fails on a lone trailing backslash, an unknown escape letter, or \x not
// followed by two hex digits.
std::optional<std::string> unescapeValue(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    if (++i == text.size()) {
      return std::nullopt;
    }
    switch (text[i]) {
      case '\\':
        out += '\\';
        break;
      case 'r':
        out += '\r';
        break;
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'x': {
        // Fewer than three characters from the 'x' on means the two digits are missing.
        if (text.size() - i < 3) {
          return std::nullopt;
        }
        // from_chars takes either case in base 16, so "\x7c" is read like "\x7C"; a sign or blank
        // among the digits fails.
        const auto byte = parseNumber<std::uint8_t>("0x" + std::string(text.substr(i + 1, 2)), 255);
        if (!byte) {
          return std::nullopt;
        }
        out += static_cast<char>(*byte);
        // Skips the first digit; the loop's ++i passes the second.
        i += 2;
        break;
      }
      default:
        return std::nullopt;
    }
  }
  return out;
}

std::optional<std::uint64_t> parseUnsignedValue(std::string_view text, std::uint64_t limit) {
  return parseNumber<std::uint64_t>(text, limit);
}

// Lines come in a fixed order: table fields in table order, filters by index, texts 0 up to
// kTextCount, then LanguageName. Each line is written as "name=value" in the form assignOption
// reads.
std::vector<std::string> describeOptions(const O& options) {
  std::vector<std::string> lines;
  for (const OptionField& field : kFields) {
    lines.push_back(std::string(field.name) + "=" + formatValue(options, field));
  }
  std::size_t index = 0;
  for (const zentralog::TZentraExceptionFilter& filter : options.Filters()) {
    lines.push_back("Filter[" + std::to_string(index++) + "]=" + describeFilter(filter));
  }
  for (std::size_t i = 0; i < zentralog::kTextCount; ++i) {
    lines.push_back("Text[" + std::to_string(i) + "]=" + escapeValue(options.Text(i)));
  }
  lines.push_back("LanguageName=" + escapeValue(options.LanguageName()));
  return lines;
}

bool assignOption(O& options, std::string_view name, std::string_view value, std::string& error) {
  // Table names are matched first, so a table entry of the same name would take precedence over
  // LanguageName or the indexed forms.
  for (const OptionField& field : kFields) {
    if (field.name != name) {
      continue;
    }
    if (!assignValue(options, field, value)) {
      error = "bad value '" + std::string(value) + "' for " + std::string(name);
      return false;
    }
    return true;
  }
  if (name == "LanguageName") {
    const auto text = unescapeValue(value);
    if (!text) {
      error = "bad escape in the value of LanguageName";
      return false;
    }
    options.SetLanguageName(*text);
    return true;
  }
  // An index at or beyond kTextCount and a bad escape both end in the same message.
  if (const auto index = indexedName(name, "Text")) {
    const auto text = unescapeValue(value);
    if (*index >= zentralog::kTextCount || !text) {
      error = "bad text index or value for " + std::string(name);
      return false;
    }
    options.SetText(*index, *text);
    return true;
  }
  if (const auto index = indexedName(name, "Filter")) {
    return assignFilter(options, *index, value, error);
  }
  // A name matching nothing, including a malformed "Text[..]" or "Filter[..]", ends here.
  error = "unknown option '" + std::string(name) + "'";
  return false;
}

}  // namespace zlbuild
