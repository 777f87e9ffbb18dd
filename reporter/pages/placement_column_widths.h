// Column widths kept in the placement file.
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

  // ColumnWidths:
  std::vector<int> load(TColumnSet set) override;
  void store(TColumnSet set, const std::vector<int>& widths) override;

 private:
  std::string placementFile_;
};

}  // namespace zentralog

#endif  // REPORTER_PAGES_PLACEMENT_COLUMN_WIDTHS_H_
