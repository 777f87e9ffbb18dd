/*
 * Turns a screen image into PNG bytes. The octree quantizer is fed every pixel, its palette
 * becomes the PLTE chunk, and each row becomes a filter byte followed by one palette index per
 * pixel. Those rows are deflated by zlib into IDAT chunks, and putChunk frames every chunk with
 * its length, type and CRC. Everything is built in a separate vector, which is appended to the
 * caller's only on success.
 */
#include "reporter/attach/png_writer.h"

#include <zlib.h>

#include <array>
#include <span>
#include <string_view>

#include "reporter/attach/crc32.h"
#include "reporter/attach/octree_quantizer.h"

namespace zentralog {
namespace {

// Most significant byte first, as PNG requires: 0x01020304 becomes 01 02 03 04.
void putBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    out.push_back(static_cast<std::uint8_t>(value >> shift));
  }
}

// Length, type, data and the CRC over type and data.
void putChunk(std::vector<std::uint8_t>& out, std::string_view type,
              std::span<const std::uint8_t> data) {
  putBigEndian(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t typeAt = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  // typeAt was taken after the length was written, so the CRC spans the 4 type bytes and the data
  // but not the length.
  putBigEndian(out, crc32(0, std::span(out).subspan(typeAt, 4 + data.size())));
}

// The palette indices of every row, each led by filter byte 0 (none).
std::vector<std::uint8_t> filteredRows(const TScreenImage& image, const TOctreeQuantizer& tree) {
  const auto width = static_cast<std::size_t>(image.width);
  // One extra byte per row holds the filter. The loop uses image.width, not BitmapWidth, so
  // padding columns are skipped.
  std::vector<std::uint8_t> rows((width + 1) * static_cast<std::size_t>(image.height));
  std::uint8_t* out = rows.data();
  for (int y = 0; y < image.height; ++y) {
    *out++ = 0;
    const std::uint8_t* pixel = image.Pixel(0, y);
    // Screens repeat colours along a row, so the last lookup is kept.
    std::uint32_t lastColour = 0xFFFFFFFFU;
    std::uint8_t lastIndex = 0;
    for (std::size_t x = 0; x < width; ++x, pixel += 3) {
      const std::uint32_t colour = pixel[0] | pixel[1] << 8 | pixel[2] << 16;
      if (colour != lastColour) {
        lastColour = colour;
        lastIndex = tree.IndexOf(pixel[2], pixel[1], pixel[0]);
      }
      *out++ = lastIndex;
    }
  }
  return rows;
}

// Deflates `rows` into a buffer of kPngIdatSize bytes, writing each full buffer as one IDAT
// chunk and the rest as the last one.
bool putImageData(std::vector<std::uint8_t>& out, std::vector<std::uint8_t>& rows) {
  z_stream stream{};
  if (deflateInit(&stream, 9) != Z_OK) {
    return false;
  }
  std::vector<std::uint8_t> buffer(kPngIdatSize);
  stream.next_in = rows.data();
  stream.avail_in = static_cast<uInt>(rows.size());
  stream.next_out = buffer.data();
  stream.avail_out = static_cast<uInt>(buffer.size());
  int result = Z_OK;
  while (result != Z_STREAM_END) {
    result = deflate(&stream, Z_FINISH);
    // zlib treats Z_BUF_ERROR as not fatal, so the loop calls deflate again.
    if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
      deflateEnd(&stream);
      return false;
    }
    if (stream.avail_out == 0) {
      putChunk(out, "IDAT", buffer);
      stream.next_out = buffer.data();
      stream.avail_out = static_cast<uInt>(buffer.size());
    }
  }
  putChunk(out, "IDAT", std::span(buffer).first(buffer.size() - stream.avail_out));
  deflateEnd(&stream);
  return true;
}

}  // namespace

bool WritePng(const TScreenImage& image, std::vector<std::uint8_t>& out) {
  TOctreeQuantizer tree;
  tree.InsertImage(image);
  const std::vector<TRgb> palette = tree.Palette();
  std::vector<std::uint8_t> rows = filteredRows(image, tree);

  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  putBigEndian(header, static_cast<std::uint32_t>(image.width));
  putBigEndian(header, static_cast<std::uint32_t>(image.height));
  // Bit depth 8 and colour type 3 (palette), then compression, filter and interlace methods all 0.
  header.insert(header.end(), {8, 3, 0, 0, 0});
  putChunk(png, "IHDR", header);
  // 256 entries of three bytes each; entries beyond the palette's size stay zero.
  std::array<std::uint8_t, 768> entries{};
  for (std::size_t i = 0; i < palette.size(); ++i) {
    entries[i * 3] = palette[i].red;
    entries[i * 3 + 1] = palette[i].green;
    entries[i * 3 + 2] = palette[i].blue;
  }
  putChunk(png, "PLTE", entries);
  if (!putImageData(png, rows)) {
    return false;
  }
  putChunk(png, "IEND", {});
  out.insert(out.end(), png.begin(), png.end());
  return true;
}

}  // namespace zentralog
