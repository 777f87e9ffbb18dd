/*
 * Computes pixel geometry for the detailed and compact dialogs as pure arithmetic over a
 * TTextMeasure. splitLines feeds both labelTextHeight and collapsedLayout, and the check-box area
 * from checkBoxAreaHeight sets both the collapsed height and the detailed button row's top.
 * compactLayout moves one y cursor downward. Each label advances the cursor by its wrapped height,
 * and fixed gaps are added between sections. The buttons come last, and the client size follows
 * from where they end.
 */
#include "reporter/dialogs/dialog_layout.h"

#include <algorithm>

namespace zentralog {

namespace {

constexpr int kCollapsedWidthLimit = 640;
constexpr int kCollapsedMargin = 58;
constexpr int kCollapsedMinimumWidth = 340;
constexpr int kButtonHeight = 25;
constexpr int kMinimumButtonWidth = 75;
constexpr int kCheckBoxRowPitch = 16;

constexpr int kCompactLeft = 8;
constexpr int kCompactWidth = 397;
constexpr int kCompactOuterWidth = 419;
constexpr int kCompactBandHeight = 51;
constexpr int kCompactHeadingWidth = 356;

int measuredWidth(const TTextMeasure& measure, TFontRole font, std::string_view line) {
  // An empty line is measured as one blank, so it still takes a row with a real width.
  return measure.width(font, line.empty() ? std::string_view(" ") : line);
}

std::string withoutAmpersands(std::string_view text) {
  std::string plain;
  std::copy_if(text.begin(), text.end(), std::back_inserter(plain),
               [](char c) { return c != '&'; });
  return plain;
}

// The distance between the check-box rows.
int checkBoxRowPitch(int rowHeight) {
  // For example, a row height of 13 gives a pitch of 16, and 20 gives 20.
  return std::max(rowHeight, kCheckBoxRowPitch);
}

}  // namespace

std::vector<std::string> splitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\n', start);
    // With npos, substr takes the rest of the text. "a\r\nb\n" yields "a", "b" and a final "", and
    // empty text yields one empty line, so the result is never empty.
    std::string_view line = text.substr(start, end == std::string_view::npos ? end : end - start);
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    lines.emplace_back(line);
    if (end == std::string_view::npos) {
      return lines;
    }
    start = end + 1;
  }
}

int labelTextHeight(const TTextMeasure& measure, TFontRole font, std::string_view text,
                    int availableWidth) {
  // Clamped to 1 so that a zero or negative width never divides by zero.
  const int available = std::max(availableWidth, 1);
  int rows = 0;
  for (const std::string& line : splitLines(text)) {
    // For example, 250 pixels in 100 give 249/100+1 = 3 rows, and exactly 100 pixels give 1 row.
    rows += (measuredWidth(measure, font, line) - 1) / available + 1;
  }
  return rows * measure.lineHeight(font);
}

int checkBoxAreaHeight(bool send, bool screenshot, bool copy, bool link, int rowHeight) {
  const int pitch = checkBoxRowPitch(rowHeight);
  // Two rows are needed only when both boxes of a pair show. With a pitch of 16 that gives 34,
  // while one lone item gives 4+16 = 20.
  if ((send && screenshot) || (copy && link)) {
    return 2 + 2 * pitch;
  }
  return send || screenshot || copy || link ? 4 + pitch : 0;
}

TCollapsedLayout collapsedLayout(const TTextMeasure& measure, std::string_view message,
                                 std::string_view sendText, std::string_view copyText,
                                 const TFrameMetrics& frame, int checkBoxArea) {
  std::vector<std::string> lines = splitLines(message);
  // The check-box captions, joined by four blanks, count as one more message line for both width
  // and height.
  lines.push_back(std::string(sendText) + "    " + std::string(copyText));
  // With the default frame width of 4, the margin is 66 and the width limit is 574.
  const int margin = 2 * frame.frameWidth + kCollapsedMargin;
  const int limit = kCollapsedWidthLimit - margin;
  const int height = measure.lineHeight(TFontRole::kMessage);
  int width = 0;
  int rows = 0;
  for (const std::string& line : lines) {
    const int pixels = measuredWidth(measure, TFontRole::kMessage, line);
    // The width grows only for a line wider than the width found so far, 16 pixels of padding
    // included.
    if (pixels > width) {
      width = pixels + 16;
      if (width > limit) {
        width = limit;
        // A too-wide line adds wrapped rows. For example, with a limit of 574 and a line of 1200
        // pixels, (1216-574)/574+1 = 2 extra rows are added, plus the line's own row below.
        rows += ((pixels + 16 - limit) / limit + 1) * height;
      }
    }
    rows += height;
  }
  TCollapsedLayout layout;
  // The collapsed dialog is never narrower than 340 pixels.
  layout.dialogWidth = std::max(width + margin, kCollapsedMinimumWidth);
  layout.messageWidth = layout.dialogWidth - margin;
  layout.textHeight = rows;
  // The check-box area is added below the button row, as the expanded layout does; without
  // it the buttons of a short message would cover the message.
  layout.dialogHeight =
      std::max(rows - 39, 0) + 2 * frame.frameHeight + frame.captionHeight + 86 + checkBoxArea;
  return layout;
}

TRect foregroundWorkArea(const std::optional<TRect>& foreground,
                         const std::vector<TMonitorArea>& monitors) {
  if (monitors.empty()) {
    // Without monitors the result is an all-zero rectangle.
    return {};
  }
  // The overlap is called only when a foreground rectangle exists, and it counts in 64 bits so
  // that large areas cannot overflow.
  const auto overlap = [&](const TRect& bounds) -> long long {
    const int left = std::max(bounds.left, foreground->left);
    const int right = std::min(bounds.left + bounds.width, foreground->left + foreground->width);
    const int top = std::max(bounds.top, foreground->top);
    const int bottom = std::min(bounds.top + bounds.height, foreground->top + foreground->height);
    return right > left && bottom > top ? static_cast<long long>(right - left) * (bottom - top) : 0;
  };
  const TMonitorArea* chosen = &monitors.front();
  long long most = 0;
  for (const TMonitorArea& monitor : monitors) {
    const long long shared = foreground ? overlap(monitor.bounds) : 0;
    // A strict comparison means ties keep the earlier monitor, and zero overlap everywhere keeps
    // the first one.
    if (shared > most) {
      most = shared;
      chosen = &monitor;
    }
  }
  return chosen->workArea;
}

int detailedButtonWidth(const TTextMeasure& measure, const std::vector<std::string>& texts) {
  int width = kMinimumButtonWidth;
  for (const std::string& text : texts) {
    // The added "O" pads each caption by one letter's width.
    width = std::max(width, measure.width(TFontRole::kMessage, withoutAmpersands(text) + "O"));
  }
  return width;
}

TButtonRow detailedButtonRow(int clientWidth, int clientHeight, int checkBoxArea, int buttonWidth,
                             bool actionShown, bool copyOffered, int checkBoxHeight) {
  TButtonRow row;
  // The buttons, 25 pixels high, sit 32 pixels above the check-box area.
  const int top = clientHeight - checkBoxArea - 32;
  row.action = {5, top, buttonWidth, kButtonHeight};
  // When the action button is hidden, the custom button takes its slot at the left.
  row.custom = {actionShown ? 5 + buttonWidth + 5 : 5, top, buttonWidth, kButtonHeight};
  row.ok = {(clientWidth - buttonWidth) / 2, top, buttonWidth, kButtonHeight};
  row.details = {clientWidth - buttonWidth - 5, top, buttonWidth, kButtonHeight};
  const int half = clientWidth / 2;
  // The check boxes start 34 pixels below the button tops. Send takes the left half and copy the
  // right, each with 4 pixels of margin.
  row.send = {4, top + 34, half - 4, checkBoxHeight};
  row.copy = {half, top + 34, clientWidth - half - 4, checkBoxHeight};
  const int secondRow = top + 34 + checkBoxRowPitch(checkBoxHeight);
  row.screenshot = {23, secondRow, half - 23, checkBoxHeight};
  // When copy is offered, it holds the first row, so the link moves down to the second.
  row.linkTop = copyOffered ? secondRow : top + 34;
  return row;
}

int compactButtonWidth(const TTextMeasure& measure, std::string_view text, int borderWidth) {
  // For example, a 50-pixel caption with border width 1 gives 70, which is raised to 75.
  return std::max(
      measure.width(TFontRole::kMessage, withoutAmpersands(text)) + 4 * borderWidth + 16,
      kMinimumButtonWidth);
}

TCompactLayout compactLayout(const TTextMeasure& measure, const TCompactInputs& in,
                             const TFrameMetrics& frame) {
  TCompactLayout out;
  const int messageRow = measure.lineHeight(TFontRole::kMessage);
  // Each label spans the full 397 pixels, starts at y and moves y to its bottom.
  const auto label = [&](TFontRole font, const std::string& text, int& y) {
    const TRect rect{kCompactLeft, y, kCompactWidth,
                     labelTextHeight(measure, font, text, kCompactWidth)};
    y += rect.height;
    return rect;
  };
  const int headingHeight =
      labelTextHeight(measure, TFontRole::kMessageBold, in.heading, kCompactHeadingWidth);
  // The heading is centred vertically in the 51-pixel band above the content, which starts at 59.
  out.heading = {kCompactLeft, (kCompactBandHeight - headingHeight) / 2, kCompactHeadingWidth,
                 headingHeight};
  int y = 59;
  out.message = label(TFontRole::kMessage, in.message, y);
  if (in.actionShown) {
    y += 10;
    out.action = label(TFontRole::kMessage, in.actionText, y);
  }
  if (in.sendOffered) {
    y += 10;
    out.requestLine = label(TFontRole::kMessageBold, in.requestLine, y);
    y += 2;
    out.explanation = label(TFontRole::kMessage, in.explanation, y);
  }
  if (in.showDetails) {
    y += 12;
    out.contentsLine = label(TFontRole::kMessage, in.contentsLine, y);
    // The link goes after the line's last word as the next word of the sentence, separated
    // by a blank; when it does not fit there it starts the next row.
    std::string lastLine = splitLines(in.contentsLine).back();
    if (!lastLine.empty() && lastLine.back() != ' ') {
      lastLine += ' ';
    }
    const int lastLineWidth = measure.width(TFontRole::kMessage, lastLine);
    const int linkWidth = measure.width(TFontRole::kMessage, in.linkText);
    if (lastLineWidth + linkWidth <= kCompactWidth) {
      // y has already passed the contents label, so y - messageRow is that label's last row.
      out.link = {kCompactLeft + lastLineWidth, y - messageRow, linkWidth, messageRow};
    } else {
      out.link = {kCompactLeft, y, std::min(linkWidth, kCompactWidth), messageRow};
      y += messageRow;
    }
  }
  if (in.askReproduceSteps) {
    y += 12;
    out.question = label(TFontRole::kMessage, in.question, y);
    y += 2;
    out.reproduceEdit = {kCompactLeft, y, kCompactWidth,
                         4 * measure.lineHeight(TFontRole::kText) + 8 * in.borderWidth};
    // The next gap is shortened by 4 pixels, which the edit overlaps.
    y += out.reproduceEdit.height - 4;
  }
  if (in.sendOffered) {
    y += 12;
    const int labelWidth = measure.width(TFontRole::kMessage, in.emailLabel + " ");
    out.emailEdit = {kCompactLeft + labelWidth, y, kCompactWidth - labelWidth,
                     messageRow + 8 * in.borderWidth};
    // The label's top sits 4 border widths below the edit's top.
    y += 4 * in.borderWidth;
    out.emailLabel = {kCompactLeft, y, labelWidth, messageRow};
    y += messageRow;
  }
  y += 12;
  const int row =
      in.askReproduceSteps && !in.sendOffered ? measure.lineHeight(TFontRole::kText) : messageRow;
  const int buttonHeight = 4 * in.borderWidth + row + 6;
  const int w36 = compactButtonWidth(measure, in.dontSendButton, in.borderWidth);
  const int w35 = compactButtonWidth(measure, in.sendButton, in.borderWidth);
  out.customButton = {kCompactLeft, y, compactButtonWidth(measure, in.customButton, in.borderWidth),
                      buttonHeight};
  // The don't-send button ends at x 405, and the send button ends 8 pixels before it.
  out.dontSendButton = {405 - w36, y, w36, buttonHeight};
  out.sendButton = {kCompactWidth - w36 - w35, y, w35, buttonHeight};
  // With a frame width of 4, the client is 419-8 = 411 pixels wide.
  out.clientWidth = kCompactOuterWidth - 2 * frame.frameWidth;
  const int outerHeight = y + buttonHeight + frame.frameHeight + frame.captionHeight + 10;
  // With the defaults (frame 4, caption 18), the client height works out to y + buttonHeight + 6.
  out.clientHeight = outerHeight - frame.captionHeight - 2 * frame.frameHeight;
  return out;
}

}  // namespace zentralog
