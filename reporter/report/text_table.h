// A text table of the bug report: columns as wide as their label or their longest cell,
// framed by "|", under and over rule lines of "-".
#ifndef REPORTER_REPORT_TEXT_TABLE_H_
#define REPORTER_REPORT_TEXT_TABLE_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zentralog {

class TextTable final {
 public:
  // One column per label; `minWidths[i]` (when given) is a lower bound of column i's width.
  TextTable(std::vector<std::string> labels, std::vector<std::size_t> minWidths);

  // Grows the columns to the cells; rows are kept for `body()`.
  void addRow(std::vector<std::string> cells);

  std::size_t width(std::size_t column) const { return widths_.at(column); }
  // A line's length without its line break: the cells and a "|" before, between and after.
  std::size_t lineWidth() const;

  // A row of "-" as long as a table line, without line break.
  std::string rule() const;
  // `title`, ":" and the labels between rules, every line ending with CR LF.
  std::string titledHeader(std::string_view title) const;
  // A table line of `cells` followed by CR LF.
  std::string line(const std::vector<std::string>& cells) const;
  // The table line of every row added, in order.
  std::string body() const;
  const std::vector<std::vector<std::string>>& rows() const { return rows_; }

 private:
  std::string cellsLine(const std::vector<std::string>& cells) const;

  std::vector<std::string> labels_;
  std::vector<std::size_t> widths_;
  std::vector<std::vector<std::string>> rows_;
};

}  // namespace zentralog

#endif  // REPORTER_REPORT_TEXT_TABLE_H_
