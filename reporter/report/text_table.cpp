/*
 * Lays out a plain-text table whose column widths only grow. The constructor seeds one width per
 * label, addRow widens the columns to fit each row it stores, and the rendering methods pad every
 * cell to those widths between "|" separators. Render after all rows are added, since a header or
 * rule drawn earlier may be narrower than later lines.
 */
#include "reporter/report/text_table.h"

#include <algorithm>
#include <utility>

namespace zentralog {

TextTable::TextTable(std::vector<std::string> labels, std::vector<std::size_t> minWidths)
    : labels_(std::move(labels)) {
  for (std::size_t i = 0; i < labels_.size(); ++i) {
    widths_.push_back(std::max(labels_[i].size(), i < minWidths.size() ? minWidths[i] : 0));
  }
}

void TextTable::addRow(std::vector<std::string> cells) {
  // Rows are forced to the column count: extra cells are dropped and missing ones become empty, so
  // body() lines match the header.
  cells.resize(widths_.size());
  for (std::size_t i = 0; i < cells.size(); ++i) {
    widths_[i] = std::max(widths_[i], cells[i].size());
  }
  rows_.push_back(std::move(cells));
}

std::size_t TextTable::lineWidth() const {
  // One "|" per column plus the closing one, so widths 3 and 5 give 3 + 5 + 3 = 11.
  std::size_t sum = widths_.size() + 1;
  for (const std::size_t width : widths_) {
    sum += width;
  }
  return sum;
}

std::string TextTable::rule() const {
  return std::string(lineWidth(), '-');
}

std::string TextTable::titledHeader(std::string_view title) const {
  return std::string(title) + ":\r\n" + rule() + "\r\n" + cellsLine(labels_) + "\r\n" + rule() +
         "\r\n";
}

std::string TextTable::line(const std::vector<std::string>& cells) const {
  return cellsLine(cells) + "\r\n";
}

std::string TextTable::body() const {
  std::string text;
  for (const std::vector<std::string>& row : rows_) {
    text += line(row);
  }
  return text;
}

std::string TextTable::cellsLine(const std::vector<std::string>& cells) const {
  std::string text = "|";
  for (std::size_t i = 0; i < widths_.size(); ++i) {
    const std::string& cell = i < cells.size() ? cells[i] : std::string();
    text += cell;
    // A cell passed straight to line() is never measured, so the min keeps a cell longer than its
    // column from producing a wrapped-around pad count; such a cell just gets no padding.
    text.append(widths_[i] - std::min(widths_[i], cell.size()), ' ');
    text += '|';
  }
  return text;
}

}  // namespace zentralog
