// Colour reduction to at most 256 colours by an octree: pixels are inserted one by one and
// the deepest reducible node is folded into a leaf whenever there are more than 256 leaves.
#ifndef REPORTER_ATTACH_OCTREE_QUANTIZER_H_
#define REPORTER_ATTACH_OCTREE_QUANTIZER_H_

#include <array>
#include <cstdint>
#include <vector>

#include "reporter/attach/screen_image.h"

namespace zentralog {

struct TRgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  bool operator==(const TRgb&) const = default;
};

class TOctreeQuantizer final {
 public:
  static constexpr std::size_t kMaxColours = 256;

  TOctreeQuantizer();

  // Every pixel of every row, padding columns included, top to bottom.
  void InsertImage(const TScreenImage& image);
  void Insert(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

  // The leaves depth-first, children in number order: each leaf's sums divided by its count.
  // Numbers the leaves for IndexOf; call after the last Insert.
  std::vector<TRgb> Palette();

  // The palette index of the leaf that the colour's path reaches (the leaf that took that
  // colour in when it was inserted). Valid after Palette(), for inserted colours.
  std::uint8_t IndexOf(std::uint8_t red, std::uint8_t green, std::uint8_t blue) const;

  std::size_t LeafCount() const { return leafCount_; }

 private:
  static constexpr std::int32_t kNone = -1;
  struct Node {
    bool leaf = false;
    // 64-bit, so that no capture of several large monitors overflows a sum.
    std::uint64_t count = 0;
    std::uint64_t redSum = 0;
    std::uint64_t greenSum = 0;
    std::uint64_t blueSum = 0;
    std::int32_t next = kNone;  // the next node of the reducible list of its level
    std::int32_t paletteIndex = 0;
    std::array<std::int32_t, 8> children{kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone};
  };

  std::int32_t newNode(int level);
  void freeNode(std::int32_t node);
  void reduce();
  void numberLeaves(std::int32_t node, std::vector<TRgb>& palette);

  std::vector<Node> nodes_;
  std::vector<std::int32_t> freeNodes_;
  std::array<std::int32_t, 8> reducible_;
  std::size_t leafCount_ = 0;
  std::int32_t root_;
};

}  // namespace zentralog

#endif  // REPORTER_ATTACH_OCTREE_QUANTIZER_H_
