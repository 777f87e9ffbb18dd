// Where the list pages keep the widths of their columns between two dialogs.
#ifndef REPORTER_PAGES_COLUMN_WIDTHS_H_
#define REPORTER_PAGES_COLUMN_WIDTHS_H_

#include <string_view>

namespace zentralog {

class ColumnWidths {
 public:
  virtual ~ColumnWidths() = default;

  // The width stored under `key`, or `defaultWidth` when none is stored or the stored text
  // is not a width.
  virtual int load(std::string_view key, int defaultWidth) = 0;
  // Stores the width; a store that cannot be written is dropped without a word.
  virtual void store(std::string_view key, int width) = 0;
};

}  // namespace zentralog

#endif  // REPORTER_PAGES_COLUMN_WIDTHS_H_
