// The numbered, aligned section formatter of the bug report: headers with a rule line and
// numbered fields whose ": " stand in one column per section.
#ifndef REPORTER_REPORT_LOG_ITEM_H_
#define REPORTER_REPORT_LOG_ITEM_H_

#include <string>
#include <string_view>

namespace zentralog {

class TLogItem final {
 public:
  // The first header added gets number `firstHeaderNumber` + 1.
  explicit TLogItem(int firstHeaderNumber);

  // Starts the next section; its fields count from 1.
  void AddHeader(std::string_view title);

  // Adds the section's next field as "  <header>.<field> <label>: <value>". A hidden field
  // takes its number all the same. A multi-line value is stored in the log's item layout.
  void AddField(std::string_view label, std::string_view value, bool visible);

  // The sections with their ": " aligned and their rule lines as long as their longest line;
  // a section without a visible field is left out. Every line ends with CR LF.
  std::string Render() const;

 private:
  int headerNumber_;
  int fieldNumber_ = 0;
  std::string text_;
};

}  // namespace zentralog

#endif  // REPORTER_REPORT_LOG_ITEM_H_
