// What a screenshot gets drawn over the captured pixels: the focus frame and the cursor.
#ifndef REPORTER_ATTACH_SCREEN_DRAWING_H_
#define REPORTER_ATTACH_SCREEN_DRAWING_H_

#include <cstdint>
#include <vector>

#include "reporter/attach/screen_image.h"

namespace zentralog {

// A rectangle in image coordinates; right and bottom are exclusive.
struct TScreenRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

// A cursor shape: `width` x `height` pixels of 0xAARRGGBB (premultiplied alpha, as X gives
// it), drawn with its hot spot on the pointer position.
struct TCursorShape {
  int width = 0;
  int height = 0;
  int hotX = 0;
  int hotY = 0;
  std::vector<std::uint32_t> argb;
};

// Two red frames of one pixel: on `rect` and one pixel inside it. Clipped to the image.
void drawFocusFrame(TScreenImage& image, const TScreenRect& rect);

// At most 32 x 32 pixels of the shape, its top left corner at (x, y) minus the hot spot,
// blended over the image. Clipped to the image.
void drawCursor(TScreenImage& image, const TCursorShape& cursor, int x, int y);

}  // namespace zentralog

#endif  // REPORTER_ATTACH_SCREEN_DRAWING_H_
