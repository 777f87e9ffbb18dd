// The dialogs' layout rules measured with a fixed-width fake: 7 pixels a character in the
// message font, 8 in bold, 6 in the text font; rows of 13, 13 and 11 pixels.
#include "reporter/dialogs/dialog_layout.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zentralog {
namespace {

class FixedMeasure final : public TTextMeasure {
 public:
  int width(TFontRole font, std::string_view text) const override {
    const int each = font == TFontRole::kMessageBold ? 8 : font == TFontRole::kText ? 6 : 7;
    return static_cast<int>(text.size()) * each;
  }
  int lineHeight(TFontRole font) const override { return font == TFontRole::kText ? 11 : 13; }
};

constexpr TFrameMetrics kFrame{4, 4, 18};

TEST(DialogLayout, CheckBoxAreaFromTheOfferedChoices) {
  struct Case {
    bool send, screenshot, copy, link;
    int expected;
  };
  const Case cases[] = {
      {false, false, false, false, 0}, {true, false, false, false, 20},
      {false, false, true, false, 20}, {false, false, false, true, 20},
      {true, true, false, false, 34},  {false, false, true, true, 34},
      {true, false, true, false, 20},  {true, true, true, true, 34},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.send << c.screenshot << c.copy << c.link);
    EXPECT_EQ(checkBoxAreaHeight(c.send, c.screenshot, c.copy, c.link, 13), c.expected);
    EXPECT_EQ(checkBoxAreaHeight(c.send, c.screenshot, c.copy, c.link, 16), c.expected);
  }
  // Rows taller than 16 pixels move apart, and the area grows with them.
  EXPECT_EQ(checkBoxAreaHeight(true, true, false, false, 19), 2 + 2 * 19);
  EXPECT_EQ(checkBoxAreaHeight(true, false, false, false, 19), 4 + 19);
}

TEST(DialogLayout, CollapsedSizeFollowsTheMessageLines) {
  const FixedMeasure measure;
  // Limit L = 640 - (8 + 58) = 574 pixels.
  struct Case {
    const char* name;
    std::string message;
    int width, height, textHeight;
  };
  const std::string longLine(100, 'x');  // 700 pixels: two extra rows
  const Case cases[] = {
      // Widest line "Send" + 4 blanks + "Copy" = 12 chars = 84 + 16 = 100: the minimum 340.
      {"short message keeps the minimum width", "Oops", 340, 2 * 13 - 0 + 8 + 18 + 86 + 34, 26},
      // 60 chars = 420 + 16 = 436 -> 436 + 66 = 502; three rows of text.
      {"lines set the width", std::string(60, 'a') + "\r\n\r\nb", 502, 8 + 18 + 86 + 34, 52},
      // A line 16 pixels wider than the widest so far leaves the width unchanged.
      {"sixteen pixels wider changes nothing", std::string(50, 'a') + "\n" + std::string(52, 'a'),
       350 + 16 + 66, 8 + 18 + 86 + 34, 39},
      // 700 + 16 > 574: width L, ((716 - 574) / 574 + 1) = 1 extra row.
      {"long line wraps at the limit", longLine, 640, (39 - 39) + 8 + 18 + 86 + 34, 39},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TCollapsedLayout layout = collapsedLayout(measure, c.message, "Send", "Copy", kFrame, 34);
    EXPECT_EQ(layout.dialogWidth, c.width);
    EXPECT_EQ(layout.textHeight, c.textHeight);
    EXPECT_EQ(layout.dialogHeight, std::max(c.textHeight - 39, 0) + 8 + 18 + 86 + 34);
    EXPECT_EQ(layout.messageWidth, c.width - 66);
  }
}

TEST(DialogLayout, WorkAreaOfTheMonitorHoldingTheForegroundWindow) {
  // The primary monitor first, a second one to its right; each loses a panel to its work area.
  const std::vector<TMonitorArea> monitors = {
      {{0, 0, 1280, 900}, {0, 0, 1280, 870}},
      {{1280, 0, 1024, 768}, {1280, 30, 1024, 738}},
  };
  const TRect primary = monitors[0].workArea;
  const TRect second = monitors[1].workArea;
  struct Case {
    const char* what;
    std::optional<TRect> foreground;
    TRect expected;
  };
  const Case cases[] = {
      {"no foreground window", std::nullopt, primary},
      {"inside the second", TRect{1400, 100, 400, 300}, second},
      {"inside the primary", TRect{100, 100, 400, 300}, primary},
      {"mostly on the second", TRect{1180, 100, 400, 300}, second},
      {"mostly on the primary", TRect{1000, 100, 400, 300}, primary},
      {"below the second, on none", TRect{1400, 800, 200, 50}, primary},
      {"empty", TRect{1400, 100, 0, 0}, primary},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(foregroundWorkArea(c.foreground, monitors), c.expected);
  }
  EXPECT_EQ(foregroundWorkArea(TRect{0, 0, 10, 10}, {}), TRect{});
}

TEST(DialogLayout, ButtonWidthAndRow) {
  const FixedMeasure measure;
  EXPECT_EQ(detailedButtonWidth(measure, {"OK", "&Close", "Details"}), 75);
  // "Terminate application" + "O" = 22 chars = 154 pixels; "&" is not counted.
  EXPECT_EQ(detailedButtonWidth(measure, {"OK", "&Terminate application"}), 154);

  const TButtonRow row = detailedButtonRow(600, 300, 34, 80, /*actionShown=*/true,
                                           /*copyOffered=*/true, 13);
  EXPECT_EQ(row.ok, (TRect{260, 234, 80, 25}));
  EXPECT_EQ(row.action, (TRect{5, 234, 80, 25}));
  EXPECT_EQ(row.custom.left, 90);
  EXPECT_EQ(row.details.left, 600 - 80 - 5);
  EXPECT_EQ(row.send, (TRect{4, 268, 296, 13}));
  EXPECT_EQ(row.copy.left, 300);
  EXPECT_EQ(row.screenshot, (TRect{23, 284, 277, 13}));
  EXPECT_EQ(row.linkTop, 284);
  EXPECT_EQ(detailedButtonRow(600, 300, 34, 80, false, false, 13).custom.left, 5);
  EXPECT_EQ(detailedButtonRow(600, 300, 34, 80, false, false, 13).linkTop, 268);
}

TEST(DialogLayout, TallCheckBoxRowsStayInsideTheDialog) {
  for (const int rowHeight : {13, 16, 17, 22}) {
    SCOPED_TRACE(rowHeight);
    const int area = checkBoxAreaHeight(true, true, true, true, rowHeight);
    const TButtonRow row = detailedButtonRow(600, 300, area, 80, false, true, rowHeight);
    EXPECT_GE(row.send.top, row.ok.top + row.ok.height);
    EXPECT_GE(row.screenshot.top, row.send.top + rowHeight);
    EXPECT_EQ(row.linkTop, row.screenshot.top);
    EXPECT_LE(row.screenshot.top + rowHeight, 300);
  }
}

TEST(DialogLayout, LabelHeightCountsWrappedRows) {
  const FixedMeasure measure;
  // 397 available: 56 chars = 392 fit one row, 57 = 399 take two; an empty line is one row.
  EXPECT_EQ(labelTextHeight(measure, TFontRole::kMessage, std::string(56, 'a'), 397), 13);
  EXPECT_EQ(labelTextHeight(measure, TFontRole::kMessage, std::string(57, 'a'), 397), 26);
  EXPECT_EQ(labelTextHeight(measure, TFontRole::kMessage, "a\r\n\r\nb", 397), 39);
}

TEST(DialogLayout, CompactDialogTopToBottom) {
  const FixedMeasure measure;
  TCompactInputs in;
  in.heading = "We are sorry";
  in.message = "Boom";
  in.sendOffered = true;
  in.requestLine = "Please send";
  in.explanation = "It helps";
  in.showDetails = true;
  in.contentsLine = "See the report";
  in.linkText = "here";
  in.askReproduceSteps = true;
  in.question = "What were you doing?";
  in.emailLabel = "Email:";
  in.sendButton = "Send";
  in.dontSendButton = "Don't send";
  in.customButton = "Help";
  const TCompactLayout layout = compactLayout(measure, in, kFrame);
  EXPECT_EQ(layout.heading, (TRect{8, 19, 356, 13}));
  EXPECT_EQ(layout.message.top, 59);
  EXPECT_EQ(layout.requestLine.top, 59 + 13 + 10);
  EXPECT_EQ(layout.explanation.top, 82 + 13 + 2);
  EXPECT_EQ(layout.contentsLine.top, 97 + 13 + 12);
  // "See the report" and a blank before the link.
  EXPECT_EQ(layout.link, (TRect{8 + 15 * 7, 122, 28, 13}));
  EXPECT_EQ(layout.question.top, 122 + 13 + 12);
  // 4 rows of 11 plus 8 borders.
  EXPECT_EQ(layout.reproduceEdit, (TRect{8, 147 + 13 + 2, 397, 52}));
  const int emailTop = 162 + 52 - 4 + 12;
  // "Email: " is 49 pixels.
  EXPECT_EQ(layout.emailEdit, (TRect{57, emailTop, 397 - 49, 13 + 8}));
  EXPECT_EQ(layout.emailLabel, (TRect{8, emailTop + 4, 49, 13}));
  const int buttonTop = emailTop + 4 + 13 + 12;
  // Message rows with the e-mail field: 4 + 13 + 6 high; "Don't send" is 70 + 4 + 16 wide,
  // "Send" takes the minimum 75.
  EXPECT_EQ(layout.dontSendButton, (TRect{405 - 90, buttonTop, 90, 23}));
  EXPECT_EQ(layout.sendButton, (TRect{397 - 90 - 75, buttonTop, 75, 23}));
  EXPECT_EQ(layout.customButton, (TRect{8, buttonTop, 75, 23}));
  EXPECT_EQ(layout.clientWidth, 411);
  EXPECT_EQ(layout.clientHeight, buttonTop + 23 + 4 + 18 + 10 - 18 - 8);

  // Without the e-mail field the buttons take the text font's rows.
  in.sendOffered = false;
  EXPECT_EQ(compactLayout(measure, in, kFrame).sendButton.height, 4 + 11 + 6);
}

TEST(DialogLayout, CompactLinkFollowsTheContentsLineAfterOneBlank) {
  const FixedMeasure measure;
  TCompactInputs in;
  in.showDetails = true;
  in.linkText = "click here.";
  const int contentsTop = 59 + 13 + 12;
  struct Case {
    const char* contents;
    TRect link;
    int questionTop;
  };
  const Case cases[] = {
      {"It contains,", {8 + 13 * 7, contentsTop, 77, 13}, contentsTop + 13 + 12},
      // A blank the text ends with already is not doubled.
      {"It contains, ", {8 + 13 * 7, contentsTop, 77, 13}, contentsTop + 13 + 12},
      {"First line\r\nthen", {8 + 5 * 7, contentsTop + 13, 77, 13}, contentsTop + 26 + 12},
      // 45 characters are 315 pixels: with the blank and the link's 77 they pass 397, so
      // the link starts the next row and what follows moves down by that row.
      {"123456789 123456789 123456789 123456789 12345",
       {8, contentsTop + 13, 77, 13},
       contentsTop + 26 + 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.contents);
    in.contentsLine = c.contents;
    in.askReproduceSteps = true;
    const TCompactLayout layout = compactLayout(measure, in, kFrame);
    EXPECT_EQ(layout.link, c.link);
    EXPECT_EQ(layout.question.top, c.questionTop);
  }
}

}  // namespace
}  // namespace zentralog
