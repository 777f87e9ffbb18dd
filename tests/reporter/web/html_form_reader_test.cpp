/*
 * Checks HTML entity decoding and the form reader against fixed text. Most lookups run over one
 * shared page, kPage, which holds fields that look alike: a name repeated with different case and
 * quoting, entity-encoded values, selects with and without a selected option, and links whose
 * queries carry ids. Each expectation therefore also shows which of several near matches a reader
 * picks.
 */
#include "reporter/web/html_form_reader.h"

#include <gtest/gtest.h>

#include "reporter/web/html_decode.h"

namespace zentralog {
namespace {

TEST(HtmlDecode, ReplacesNamedReferencesInOrderThenNumericOnes) {
  const std::pair<const char*, const char*> cases[] = {
      {"Especifica&ccedil;&atilde;o", "Especifica\xE7\xE3o"},
      {"&AElig;&szlig;&THORN;&eth;&yuml;", "\xC6\xDF\xDE\xF0\xFF"},
      {"a&nbsp;b &quot;c&quot; &lt;d&gt;", "a b \"c\" <d>"},
      // "&amp;" goes first, so an escaped reference is decoded twice.
      {"&amp;lt;b&amp;gt;", "<b>"},
      {"&#65;&#0066;&#321;&#;&#x41;&#12", "ABA&#;&#x41;&#12"},
      // No upper-case U with diaeresis, and references are case-sensitive.
      {"&Uuml;&AMP;", "&Uuml;&AMP;"},
      {"&#99999999999999999999999;", "\xFF"},
  };
  // The input is streamed into the failure message, so a failing row can be told apart from the
  // others in the table.
  for (const auto& [text, decoded] : cases)
    EXPECT_EQ(HtmlDecode(text), decoded) << text;
}

// The first bug_id input has an empty value, and the second is upper-case with spaces around '='
// and single quotes.
constexpr const char* kPage =
    "<form><input type=\"hidden\" name=\"bug_id\" value=\"\"/>"
    "<INPUT Type='text' NAME = 'Bug_Id' value = '17' />"
    "<input name=summary value=\"[v1.2 - 41]: EAccessViolation (3F2A)\">"
    "<input name=\"title\" value=\"a &quot;quoted&quot; &gt; value\">"
    "<textarea name=\"description\" rows=\"4\">  Line one. It's fine.  </textarea>"
    "<select name=\"severity\"><option value=\"10\">feature</option>"
    "<option value=\"50\" selected=\"selected\">minor</option>"
    "<option value=\"80\">major</option></select>"
    "<select name=\"project_id\"><option value=\"1\">Laboratory</option>"
    "<option value=\"2\">&nbsp;&nbsp;Quality Control</option></select>"
    "<a href=\"bug_update_page.php?bug_id=233&amp;x=1\">edit</a>"
    "<a href='view.php?id=9'>9</a></form>";

TEST(HtmlFormReader, ReadsInputsTextAreasAndSelects) {
  // The answer "17" shows that name matching ignores case and that the empty first input is not
  // the one returned.
  EXPECT_EQ(GetInputValue(kPage, "bug_id"), "17");
  EXPECT_EQ(GetInputValue(kPage, "summary"), "[v1.2 - 41]: EAccessViolation (3F2A)");
  EXPECT_EQ(GetInputValue(kPage, "title"), "a \"quoted\" > value");
  EXPECT_EQ(GetInputValue(kPage, "absent"), "");
  EXPECT_EQ(GetTextAreaValue(kPage, "description"), "Line one. It's fine.");
  EXPECT_TRUE(HasTextArea(kPage, "DESCRIPTION"));
  EXPECT_FALSE(HasTextArea(kPage, "notes"));
  EXPECT_EQ(GetSelectValue(kPage, "severity"), "50");
  // project_id has no option marked selected, so the result is empty rather than the value of the
  // first option.
  EXPECT_EQ(GetSelectValue(kPage, "project_id"), "");
  EXPECT_TRUE(HasSelect(kPage, "severity"));
  EXPECT_EQ(GetSelectOptionByText(kPage, "severity", "major"), "80");
  // The option text begins with two &nbsp; references, yet it still matches "Quality Control", so
  // the blanks they decode to do not stop the match.
  EXPECT_EQ(GetSelectOptionByText(kPage, "project_id", "Quality Control"), "2");
  EXPECT_EQ(GetSelectOptionByText(kPage, "project_id", "Other"), "");
}

TEST(HtmlFormReader, ExtractsTheTextAfterTheNthKey) {
  // The key is matched without regard to case, and the value ends where the "&amp;" of the link
  // begins.
  EXPECT_EQ(ExtractAfter(kPage, "BUG_UPDATE_PAGE.PHP?bug_id=", 1), "233");
  // The first "id=" lies inside "bug_id=" in the first link, so it wins over the later plain id=
  // link.
  EXPECT_EQ(ExtractAfter(kPage, "id=", 1), "233");
  EXPECT_EQ(ExtractAfter(kPage, "?id=", 1), "9");
  // The page holds only one "?id=", so asking for the second occurrence gives an empty string.
  EXPECT_EQ(ExtractAfter(kPage, "?id=", 2), "");
  EXPECT_EQ(ExtractAfter("ixBug=42", "ixBug=", 1), "42");
}

TEST(HtmlFormReader, UnclosedTagsAndStrayQuotesEndAtTheText) {
  EXPECT_EQ(GetInputValue("<input name=a value=\"open", "a"), "open");
  EXPECT_EQ(GetTextAreaValue("<textarea name=t>never closed", "t"), "never closed");
  EXPECT_EQ(GetSelectValue("<select name=s><option selected value=1", "s"), "1");
  EXPECT_EQ(GetInputValue("<input ", "a"), "");
  // When the key sits at the very end of the text, there is nothing after it and the result is
  // empty.
  EXPECT_EQ(ExtractAfter("id=", "id=", 1), "");
}

}  // namespace
}  // namespace zentralog
