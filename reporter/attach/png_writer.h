// The screenshot as a PNG file: the colours reduced to a 256-entry palette, the rows deflated
// at level 9 into IDAT chunks of at most 262143 bytes.
#ifndef REPORTER_ATTACH_PNG_WRITER_H_
#define REPORTER_ATTACH_PNG_WRITER_H_

#include <cstdint>
#include <vector>

#include "reporter/attach/screen_image.h"

namespace zentralog {

// The largest IDAT chunk: deflate's output buffer.
inline constexpr std::size_t kPngIdatSize = 0x3FFFF;

// Appends the PNG of `image` (width and height as captured, the padding columns left out) to
// `out`: signature, IHDR (8-bit palette), PLTE of 256 entries (unused ones zero), the IDAT
// chunks, IEND. False, with `out` unchanged, when zlib fails.
[[nodiscard]] bool WritePng(const TScreenImage& image, std::vector<std::uint8_t>& out);

}  // namespace zentralog

#endif  // REPORTER_ATTACH_PNG_WRITER_H_
