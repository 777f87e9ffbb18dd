/*
 * Draws overlays straight into a TScreenImage's blue-green-red bytes: a red double frame around a
 * rectangle and a cursor shape blended over the pixels. drawFocusFrame draws two nested one-pixel
 * rectangles through drawRectangle, which hands each pixel to setRed, and setRed drops any point
 * outside the image. drawCursor clips row by row and column by column, skips fully transparent
 * cursor pixels and mixes the rest with the image.
 */
#include "reporter/attach/screen_drawing.h"

#include <algorithm>

namespace zentralog {
namespace {

void setRed(TScreenImage& image, int x, int y) {
  if (x < 0 || y < 0 || x >= image.width || y >= image.height) {
    return;
  }
  std::uint8_t* pixel = image.Pixel(x, y);
  pixel[0] = 0;
  pixel[1] = 0;
  // Byte 2 is red in this layout, so the pixel becomes pure red.
  pixel[2] = 255;
}

void drawRectangle(TScreenImage& image, const TScreenRect& rect) {
  if (rect.right <= rect.left || rect.bottom <= rect.top) {
    return;
  }
  // Bounds are clamped only to one pixel past the image on each side, so the loops stay short for
  // huge rectangles; setRed still discards the points that fall outside.
  const int left = std::max(rect.left, -1);
  const int right = std::min(rect.right, image.width + 1);
  const int top = std::max(rect.top, -1);
  const int bottom = std::min(rect.bottom, image.height + 1);
  for (int x = left; x < right; ++x) {
    setRed(image, x, rect.top);
    setRed(image, x, rect.bottom - 1);
  }
  for (int y = top; y < bottom; ++y) {
    setRed(image, rect.left, y);
    setRed(image, rect.right - 1, y);
  }
}

}  // namespace

void drawFocusFrame(TScreenImage& image, const TScreenRect& rect) {
  drawRectangle(image, rect);
  // For a rectangle 2 pixels wide or narrower, the inner rectangle is empty and only the outer
  // frame appears.
  drawRectangle(image, {rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1});
}

void drawCursor(TScreenImage& image, const TCursorShape& cursor, int x, int y) {
  const int left = x - cursor.hotX;
  const int top = y - cursor.hotY;
  const int width = std::min(cursor.width, 32);
  const int height = std::min(cursor.height, 32);
  for (int row = 0; row < height; ++row) {
    const int targetY = top + row;
    if (targetY < 0 || targetY >= image.height) {
      continue;
    }
    for (int column = 0; column < width; ++column) {
      const int targetX = left + column;
      if (targetX < 0 || targetX >= image.width) {
        continue;
      }
      // The stride is the shape's full width, not the clamped one, so a shape 40 pixels wide still
      // reads the correct rows for its first 32 columns.
      const std::uint32_t argb =
          cursor.argb[static_cast<std::size_t>(row) * static_cast<std::size_t>(cursor.width) +
                      static_cast<std::size_t>(column)];
      const std::uint32_t alpha = argb >> 24;
      if (alpha == 0) {
        continue;
      }
      std::uint8_t* pixel = image.Pixel(targetX, targetY);
      const std::uint32_t channels[3] = {argb & 0xFF, (argb >> 8) & 0xFF, (argb >> 16) & 0xFF};
      for (int c = 0; c < 3; ++c) {
        // Premultiplied blending adds the source to the destination scaled by 255 - alpha; with
        // alpha 128, source 100 and destination 200, this gives 100 + 200*127/255 = 199.
        const std::uint32_t blended = channels[c] + pixel[c] * (255 - alpha) / 255;
        pixel[c] = static_cast<std::uint8_t>(std::min<std::uint32_t>(blended, 255));
      }
    }
  }
}

}  // namespace zentralog
