#include "reporter/pages/placement_column_widths.h"

#include <charconv>

#include "reporter/config/placement_file.h"

namespace zentralog {

namespace {

constexpr std::string_view kSection = "Coordinates";
constexpr int kWidestColumn = 32767;

}  // namespace

PlacementColumnWidths::PlacementColumnWidths(std::string placementFile)
    : placementFile_(std::move(placementFile)) {}

int PlacementColumnWidths::load(std::string_view key, int defaultWidth) {
  const std::string text = LoadPlacement(placementFile_, kSection, key, "");
  int width = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), width);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || width < 0 ||
      width > kWidestColumn) {
    return defaultWidth;
  }
  return width;
}

void PlacementColumnWidths::store(std::string_view key, int width) {
  // A placement that cannot be written is not kept; the dialog goes on without it.
  static_cast<void>(SavePlacement(placementFile_, kSection, key, std::to_string(width)));
}

}  // namespace zentralog
