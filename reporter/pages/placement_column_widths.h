// Column widths kept in the placement file's "Coordinates" section.
#ifndef REPORTER_PAGES_PLACEMENT_COLUMN_WIDTHS_H_
#define REPORTER_PAGES_PLACEMENT_COLUMN_WIDTHS_H_

#include <string>

#include "reporter/pages/column_widths.h"

namespace zentralog {

class PlacementColumnWidths final : public ColumnWidths {
 public:
  // `placementFile` as the placement file functions take it (a bare name lands in the
  // placement folder).
  explicit PlacementColumnWidths(std::string placementFile);

  // ColumnWidths: a stored text that is not a whole number from 0 to 32767 gives the default.
  int load(std::string_view key, int defaultWidth) override;
  void store(std::string_view key, int width) override;

 private:
  std::string placementFile_;
};

}  // namespace zentralog

#endif  // REPORTER_PAGES_PLACEMENT_COLUMN_WIDTHS_H_
