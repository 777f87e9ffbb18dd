#include "reporter/pages/placement_column_widths.h"

namespace zentralog {

PlacementColumnWidths::PlacementColumnWidths(std::string placementFile)
    : placementFile_(std::move(placementFile)) {}

std::vector<int> PlacementColumnWidths::load(TColumnSet set) {
  return LoadColumnWidths(placementFile_, set);
}

void PlacementColumnWidths::store(TColumnSet set, const std::vector<int>& widths) {
  // A placement that cannot be written is not kept; the dialog goes on without it.
  static_cast<void>(SaveColumnWidths(placementFile_, set, widths));
}

}  // namespace zentralog
