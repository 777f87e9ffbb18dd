// Where the list pages keep the widths of their columns between two dialogs.
#ifndef REPORTER_PAGES_COLUMN_WIDTHS_H_
#define REPORTER_PAGES_COLUMN_WIDTHS_H_

#include <vector>

#include "reporter/config/dialog_placement.h"

namespace zentralog {

class ColumnWidths {
 public:
  virtual ~ColumnWidths() = default;

  // One width per column of `set`, in pixels; the defaults where none is stored.
  virtual std::vector<int> load(TColumnSet set) = 0;
  // Stores the widths; widths that cannot be written are dropped without a word.
  virtual void store(TColumnSet set, const std::vector<int>& widths) = 0;
};

}  // namespace zentralog

#endif  // REPORTER_PAGES_COLUMN_WIDTHS_H_
