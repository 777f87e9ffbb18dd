// A small reader of the forms of an HTML page (one line, as received with control
// characters flattened): the values of inputs, text areas and selects, and the text after a
// key.
#ifndef REPORTER_WEB_HTML_FORM_READER_H_
#define REPORTER_WEB_HTML_FORM_READER_H_

#include <string>
#include <string_view>

namespace zentralog {

// The non-empty value of the first "<input " named `name` (names compared without regard to
// case) that has one; empty when none does.
std::string GetInputValue(std::string_view text, std::string_view name);

// The trimmed content of the first "<textarea " named `name`.
std::string GetTextAreaValue(std::string_view text, std::string_view name);

// Whether the page has a "<textarea " or a "<select " named `name`.
bool HasTextArea(std::string_view text, std::string_view name);
bool HasSelect(std::string_view text, std::string_view name);

// The value of the first option marked "selected" of the first "<select " named `name`.
std::string GetSelectValue(std::string_view text, std::string_view name);

// The value of the first option of the first "<select " named `name` whose visible text is
// `optionText`; empty when none is.
std::string GetSelectOptionByText(std::string_view text, std::string_view name,
                                  std::string_view optionText);

// After the n-th occurrence of `key` (without regard to case), the characters up to the
// first space, quote, "&", "<", ">" or backslash; empty when there are fewer occurrences.
std::string ExtractAfter(std::string_view text, std::string_view key, int n);

}  // namespace zentralog

#endif  // REPORTER_WEB_HTML_FORM_READER_H_
