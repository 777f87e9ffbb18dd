/*
 * Checks the error text lookup, the mapping from curl transfer codes to the codes that lookup
 * uses, and binding the web library by name.
 */
#include "reporter/web/web_error_text.h"

#include <gtest/gtest.h>

#include "reporter/web/web_library.h"

namespace zentralog {
namespace {

TEST(WebErrorText, GivesTheServerAnswerTheTableTextOrTheLibraryMessage) {
  EXPECT_EQ(WebErrorText(12002), "The request has timed out.");
  EXPECT_EQ(WebErrorText(12042),
            "The application is posting and attempting to change multiple lines of text on a "
            "server that is not secure.");
  EXPECT_EQ(WebErrorText(12171), "The function failed due to a security check.");
  // A server answer passed in is returned in place of any table text.
  EXPECT_EQ(WebErrorText(12015, "530 Login incorrect."), "530 Login incorrect.");
  // 12001 has no table text and no server answer, so the result is empty.
  EXPECT_EQ(WebErrorText(12001), "");
  // A library code without a table entry gets the library's own message.
  EXPECT_FALSE(WebErrorText(webErrorCode(26)).empty());
}

TEST(WebErrorCode, MapsTransferErrorsToTheCodesThatMeanTheSame) {
  // A code with no counterpart, such as 26, passes through unchanged. That is why the text check
  // above falls back to the library's own message.
  const std::pair<int, int> cases[] = {{0, 0},      {7, 12029},  {28, 12002}, {6, 12007},
                                       {60, 12045}, {67, 12015}, {56, 12031}, {26, 26}};
  for (const auto& [curl, web] : cases)
    EXPECT_EQ(webErrorCode(curl), web) << curl;
}

TEST(BindWinINet, FailsForAMissingLibraryOrMissingEntryPoints) {
  // Neither an absent file nor a real library that lacks the entry points binds.
  for (const char* name : {"libzentralog-absent.so", "libz.so.1"}) {
    setWebLibraryNameForTesting(name);
    EXPECT_EQ(BindWinINet(), nullptr) << name;
  }
  // An empty name restores the default library. Binding again returns the same object.
  setWebLibraryNameForTesting("");
  ASSERT_NE(BindWinINet(), nullptr);
  EXPECT_EQ(BindWinINet(), BindWinINet());
}

}  // namespace
}  // namespace zentralog
