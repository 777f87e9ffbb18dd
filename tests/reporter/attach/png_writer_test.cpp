// The PNG writer and its colour reduction, read back by png_check.py (chunks, CRCs, pixels).
#include "reporter/attach/png_writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "reporter/attach/octree_quantizer.h"
#include "reporter/support/whole_file.h"
#include "tests/support/child_process.h"
#include "tests/support/scoped_temp_folder.h"

namespace zentralog {
namespace {

using ::testing::ElementsAre;

struct DecodedPng {
  std::vector<std::string> chunks;  // "type length", then "size W H"
  std::string rgb;                  // red, green, blue bytes
};

// Writes the PNG of `image` and reads it back with png_check.py.
DecodedPng writeAndRead(const TScreenImage& image) {
  const zltest::ScopedTempFolder temp("zl_png");
  std::vector<std::uint8_t> png;
  // The PNG is built in memory and then written out, so png_check.py reads exactly the bytes
  // WritePng produced.
  EXPECT_TRUE(WritePng(image, png));
  EXPECT_TRUE(writeWholeFile(temp / "shot.png", png));
  // The script takes the PNG and a second path where it writes the decoded pixels as RGB bytes.
  const zltest::ChildRun run = zltest::runChild(
      {{"python3", PNG_CHECK_SCRIPT, (temp / "shot.png").string(), (temp / "rgb").string()},
       {},
       {},
       {},
       /*mergeErrorOutput=*/true});
  EXPECT_TRUE(zltest::exitedWith(run, 0));
  DecodedPng decoded;
  decoded.chunks = zltest::outputLines(run);
  // Falls back to empty text when the script wrote nothing, so the pixel comparison fails instead
  // of crashing.
  decoded.rgb = readWholeFile(temp / "rgb").value_or("");
  return decoded;
}

// The visible pixels of `image` as red, green, blue bytes.
std::string visibleRgb(const TScreenImage& image) {
  std::string rgb;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const std::uint8_t* p = image.Pixel(x, y);
      // Pixels are stored blue, green, red, as setPixel writes them, and are reversed here into
      // RGB order.
      rgb += {static_cast<char>(p[2]), static_cast<char>(p[1]), static_cast<char>(p[0])};
    }
  }
  return rgb;
}

void setPixel(TScreenImage& image, int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  std::uint8_t* p = image.Pixel(x, y);
  p[0] = b;
  p[1] = g;
  p[2] = r;
}

TEST(WritePng, AWidthOf1001KeepsItsWidthAndEveryPixelOfAFewColours) {
  TScreenImage image = TScreenImage::Black(1001, 3);
  // Rows are padded to a multiple of 4 bytes. 1001*3 = 3003 bytes rounds up to 3012, which is
  // 1004*3.
  ASSERT_EQ(image.RowBytes(), 1004U * 3);
  for (int x = 0; x < image.width; ++x) {
    setPixel(image, x, 0, 255, 0, 0);
    // x%7*30 takes only the 7 values 0..180, so the image has few colours and the palette can hold
    // each one exactly.
    setPixel(image, x, 1, static_cast<std::uint8_t>(x % 7 * 30), 200, 17);
  }
  // The padding columns hold a colour that must not show.
  setPixel(image, 1003, 2, 1, 2, 3);

  const DecodedPng png = writeAndRead(image);
  // PLTE is 768 bytes, that is 256 entries of 3, even though only a few colours are used. The last
  // line is the size reported by the script.
  EXPECT_THAT(png.chunks, ElementsAre("IHDR 13", "PLTE 768", ::testing::StartsWith("IDAT "),
                                      "IEND 0", "size 1001 3"));
  EXPECT_EQ(png.rgb, visibleRgb(image));
}

TEST(WritePng, ManyColoursShareAPaletteOf256CloseToTheOriginals) {
  TScreenImage image = TScreenImage::Black(256, 256);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      setPixel(image, x, y, static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
               static_cast<std::uint8_t>((x + y) / 2));
    }
  }
  // The quantizer is filled separately here to check its own limits apart from the writer.
  TOctreeQuantizer tree;
  tree.InsertImage(image);
  EXPECT_LE(tree.LeafCount(), 256U);
  EXPECT_LE(tree.Palette().size(), 256U);

  const DecodedPng png = writeAndRead(image);
  const std::string original = visibleRgb(image);
  ASSERT_EQ(png.rgb.size(), original.size());
  long long totalError = 0;
  int worst = 0;
  for (std::size_t i = 0; i < original.size(); ++i) {
    const int error =
        std::abs(static_cast<unsigned char>(png.rgb[i]) - static_cast<unsigned char>(original[i]));
    totalError += error;
    worst = std::max(worst, error);
  }
  // Three levels of the tree survive for 65536 colours: a channel is off by less than 32.
  EXPECT_LT(worst, 32);
  // Besides the worst channel, the average error per byte over all 65536*3 bytes must stay under
  // 10.
  EXPECT_LT(static_cast<double>(totalError) / static_cast<double>(original.size()), 10.0);
}

TEST(WritePng, CompressedDataBeyondOneBufferIsSplitIntoFullIdatChunks) {
  TScreenImage image = TScreenImage::Black(1200, 700);
  // A fixed seed keeps the random bytes the same from run to run. Random bytes hardly compress, so
  // the compressed data spans several chunks.
  std::mt19937 random(7);
  for (std::uint8_t& byte : image.pixels) {
    byte = static_cast<std::uint8_t>(random());
  }
  const DecodedPng png = writeAndRead(image);
  std::vector<std::string> idat;
  for (const std::string& chunk : png.chunks) {
    if (chunk.starts_with("IDAT ")) {
      idat.push_back(chunk);
    }
  }
  ASSERT_GE(idat.size(), 3U);
  for (std::size_t i = 0; i + 1 < idat.size(); ++i) {
    // Every chunk before the last must be exactly 262143 bytes, so only the last one may be
    // shorter.
    EXPECT_EQ(idat[i], "IDAT 262143");
  }
  EXPECT_NE(idat.back(), "IDAT 0");
  EXPECT_EQ(png.chunks.back(), "size 1200 700");
}

TEST(OctreeQuantizer, AFewColoursAreKeptExactlyInTreeOrder) {
  TOctreeQuantizer tree;
  tree.Insert(255, 255, 255);
  tree.Insert(0, 0, 0);
  tree.Insert(10, 200, 30);
  tree.Insert(0, 0, 0);
  // The palette follows tree order rather than insertion order, and the duplicate black is kept
  // once.
  EXPECT_THAT(tree.Palette(), ElementsAre(TRgb{0, 0, 0}, TRgb{10, 200, 30}, TRgb{255, 255, 255}));
  // IndexOf gives the colour's position in that palette.
  EXPECT_EQ(tree.IndexOf(10, 200, 30), 1);
  EXPECT_EQ(tree.IndexOf(255, 255, 255), 2);
}

}  // namespace
}  // namespace zentralog
