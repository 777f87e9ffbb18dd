// A captured screen area as 24-bit pixels.
#ifndef REPORTER_ATTACH_SCREEN_IMAGE_H_
#define REPORTER_ATTACH_SCREEN_IMAGE_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zentralog {

// Rows from top to bottom, each BitmapWidth() pixels of blue, green and red bytes; the
// columns past `width` (up to the next multiple of 4) are padding, black unless drawn on.
struct TScreenImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;

  // An image of that size, all black; sizes below 1 count as 1.
  static TScreenImage Black(int width, int height);

  int BitmapWidth() const { return (width + 3) / 4 * 4; }
  std::size_t RowBytes() const { return static_cast<std::size_t>(BitmapWidth()) * 3; }
  std::uint8_t* Pixel(int x, int y) {
    return pixels.data() + static_cast<std::size_t>(y) * RowBytes() +
           static_cast<std::size_t>(x) * 3;
  }
  const std::uint8_t* Pixel(int x, int y) const {
    return pixels.data() + static_cast<std::size_t>(y) * RowBytes() +
           static_cast<std::size_t>(x) * 3;
  }
};

}  // namespace zentralog

#endif  // REPORTER_ATTACH_SCREEN_IMAGE_H_
