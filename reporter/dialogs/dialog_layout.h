// The dialogs' layout rules in pixels, apart from any widget: the detailed dialog's
// collapsed size, check-box area and button row, and the compact dialog's top-to-bottom
// placement. Text is measured through TTextMeasure, so tests measure with fixed widths.
#ifndef REPORTER_DIALOGS_DIALOG_LAYOUT_H_
#define REPORTER_DIALOGS_DIALOG_LAYOUT_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zentralog {

// The fonts a layout measures with.
enum class TFontRole : unsigned char { kMessage, kMessageBold, kText };

class TTextMeasure {
 public:
  virtual ~TTextMeasure() = default;
  // The pixel width of `text` on one line.
  virtual int width(TFontRole font, std::string_view text) const = 0;
  // The height of one row.
  virtual int lineHeight(TFontRole font) const = 0;
};

// The window frame's width and height and the caption's height, in pixels.
struct TFrameMetrics {
  int frameWidth = 4;
  int frameHeight = 4;
  int captionHeight = 18;
};

// `text` split at CR LF and LF.
std::vector<std::string> splitLines(std::string_view text);

// The height of a label `availableWidth` pixels wide: each line (an empty one measured as
// one blank) takes ((pixel width - 1) / available width + 1) rows.
int labelTextHeight(const TTextMeasure& measure, TFontRole font, std::string_view text,
                    int availableWidth);

// The check-box area below the button row, for check-box rows `rowHeight` pixels high (the
// taller of the check boxes and the support link). Its rows are 16 pixels apart, or
// `rowHeight` when that is more, so that a larger font is not cut off: 34 pixels with two
// rows (send and screenshot, or copy and the support link, both offered), 20 with one (any
// one of them offered), else 0; larger by what a taller row needs.
int checkBoxAreaHeight(bool send, bool screenshot, bool copy, bool link, int rowHeight);

struct TCollapsedLayout {
  int dialogWidth = 0;   // outer width
  int dialogHeight = 0;  // outer height, with the check-box area
  int messageWidth = 0;
  int textHeight = 0;
};

// The collapsed detailed dialog for `message` plus the line text22 + four blanks + text24,
// each measured in the message font.
TCollapsedLayout collapsedLayout(const TTextMeasure& measure, std::string_view message,
                                 std::string_view sendText, std::string_view copyText,
                                 const TFrameMetrics& frame, int checkBoxArea);

// The button width of the detailed dialog: the widest of `texts` measured with an "O"
// added, at least 75.
int detailedButtonWidth(const TTextMeasure& measure, const std::vector<std::string>& texts);

struct TRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool operator==(const TRect&) const = default;
};

// A monitor: all of it and its work area (without the desktop's panels), in screen pixels.
struct TMonitorArea {
  TRect bounds;
  TRect workArea;
};

// The work area the dialogs are placed in: that of the monitor that shares the most pixels
// with the foreground window `foreground`, the first of `monitors` (the primary one) when
// there is no foreground window or it lies on none of them. An empty `monitors` gives an
// empty rectangle.
TRect foregroundWorkArea(const std::optional<TRect>& foreground,
                         const std::vector<TMonitorArea>& monitors);

struct TButtonRow {
  TRect action;  // terminate or restart
  TRect custom;
  TRect ok;
  TRect details;
  TRect send;        // check box
  TRect copy;        // check box
  TRect screenshot;  // check box
  int linkTop = 0;   // the support link's row, right-aligned
};

// The detailed dialog's buttons and check boxes in a client area of `clientWidth` x
// `clientHeight`. `actionShown`: the terminate or restart button is visible. The second
// check-box row follows the first at the row distance of checkBoxAreaHeight.
TButtonRow detailedButtonRow(int clientWidth, int clientHeight, int checkBoxArea, int buttonWidth,
                             bool actionShown, bool copyOffered, int checkBoxHeight);

// The compact dialog's controls, top to bottom.
struct TCompactInputs {
  std::string heading;       // text 26
  std::string message;       // the error message
  std::string actionText;    // text 27 or 28
  bool actionShown = false;  // the terminate or restart check box
  bool sendOffered = false;
  std::string requestLine;  // text 29
  std::string explanation;  // text 30
  bool showDetails = false;
  std::string contentsLine;  // text 31
  std::string linkText;      // text 32
  bool askReproduceSteps = false;
  std::string question;        // text 33
  std::string emailLabel;      // text 34
  std::string sendButton;      // text 35
  std::string dontSendButton;  // text 36
  std::string customButton;    // text 21
  int borderWidth = 1;
};

struct TCompactLayout {
  TRect heading;
  TRect message;
  TRect action;
  TRect requestLine;
  TRect explanation;
  TRect contentsLine;
  TRect link;
  TRect question;
  TRect reproduceEdit;
  TRect emailLabel;
  TRect emailEdit;
  TRect customButton;
  TRect sendButton;
  TRect dontSendButton;
  int clientWidth = 0;
  int clientHeight = 0;
};

// The pixel width of a compact dialog's button for `text`: without "&", plus 4 border
// widths and 16, at least 75.
int compactButtonWidth(const TTextMeasure& measure, std::string_view text, int borderWidth);

TCompactLayout compactLayout(const TTextMeasure& measure, const TCompactInputs& inputs,
                             const TFrameMetrics& frame);

}  // namespace zentralog

#endif  // REPORTER_DIALOGS_DIALOG_LAYOUT_H_
