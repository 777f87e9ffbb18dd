// libFuzzer entry: a page of any content is decoded and its forms are read the way the
// tracker submitters read them, without crashing, hanging or reading outside it. The first
// byte picks the name the fields are looked up by.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "reporter/web/html_decode.h"
#include "reporter/web/html_form_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0)
    return 0;
  static constexpr std::array<std::string_view, 4> kNames = {"summary", "status", "description",
                                                             "project_id"};
  const std::string_view name = kNames[data[0] % kNames.size()];
  const std::string page(reinterpret_cast<const char*>(data) + 1, size - 1);
  (void)zentralog::HtmlDecode(page);
  (void)zentralog::GetInputValue(page, name);
  (void)zentralog::GetTextAreaValue(page, name);
  (void)zentralog::GetSelectValue(page, name);
  (void)zentralog::GetSelectOptionByText(page, name, "Quality Lab");
  (void)zentralog::HasTextArea(page, name);
  (void)zentralog::HasSelect(page, name);
  (void)zentralog::ExtractAfter(page, "bug_id=", 1);
  (void)zentralog::ExtractAfter(page, "id=", 2);
  return 0;
}
