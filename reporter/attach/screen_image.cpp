/*
 * Creates the all-black images whose padded rows the drawing code writes into.
 */
#include "reporter/attach/screen_image.h"

#include <algorithm>

namespace zentralog {

TScreenImage TScreenImage::Black(int width, int height) {
  TScreenImage image;
  image.width = std::max(width, 1);
  image.height = std::max(height, 1);
  // A width of 5 pads to 8 columns, which is 24 bytes a row.
  image.pixels.assign(image.RowBytes() * static_cast<std::size_t>(image.height), 0);
  return image;
}

}  // namespace zentralog
