/*
 * Reduces colours with an octree whose nodes live in one vector and refer to each other by index,
 * so a freed node's slot is reused through freeNodes_. Insert walks one bit of each channel per
 * level down to a leaf at level 8 and adds the colour to that leaf's sums. newNode links every
 * inner node into the reducible_ list of its level, and reduce folds the deepest listed node's
 * children into it while the leaves exceed kMaxColours. Palette must run after the last Insert: it
 * numbers the leaves, and IndexOf then finds them by the same walk.
 */
#include "reporter/attach/octree_quantizer.h"

namespace zentralog {
namespace {

// Picks one of eight children from bit 7-level of each channel, with red the highest. Example: red
// 0xC0, green 0x40 and blue 0x80 give 5 at level 0 (mask 0x80) and 6 at level 1 (mask 0x40).
int childNumber(std::uint8_t red, std::uint8_t green, std::uint8_t blue, int level) {
  const unsigned mask = 0x80U >> level;
  return ((red & mask) != 0 ? 4 : 0) | ((green & mask) != 0 ? 2 : 0) | ((blue & mask) != 0 ? 1 : 0);
}

}  // namespace

TOctreeQuantizer::TOctreeQuantizer() {
  reducible_.fill(kNone);
  root_ = newNode(0);
}

std::int32_t TOctreeQuantizer::newNode(int level) {
  std::int32_t node;
  if (freeNodes_.empty()) {
    node = static_cast<std::int32_t>(nodes_.size());
    nodes_.emplace_back();
  } else {
    node = freeNodes_.back();
    freeNodes_.pop_back();
    nodes_[static_cast<std::size_t>(node)] = Node{};
  }
  Node& created = nodes_[static_cast<std::size_t>(node)];
  // Level 8 has used all eight bits, so the node is a leaf. Nodes above it are pushed on the front
  // of their level's reducible list.
  if (level == 8) {
    created.leaf = true;
    ++leafCount_;
  } else {
    created.next = reducible_[static_cast<std::size_t>(level)];
    reducible_[static_cast<std::size_t>(level)] = node;
  }
  return node;
}

void TOctreeQuantizer::freeNode(std::int32_t node) {
  for (const std::int32_t child : nodes_[static_cast<std::size_t>(node)].children) {
    if (child != kNone) {
      freeNode(child);
    }
  }
  freeNodes_.push_back(node);
}

void TOctreeQuantizer::Insert(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  std::int32_t node = root_;
  for (int level = 0;; ++level) {
    Node& current = nodes_[static_cast<std::size_t>(node)];
    if (current.leaf) {
      ++current.count;
      current.redSum += red;
      current.greenSum += green;
      current.blueSum += blue;
      break;
    }
    const int child = childNumber(red, green, blue, level);
    std::int32_t next = current.children[static_cast<std::size_t>(child)];
    if (next == kNone) {
      next = newNode(level + 1);  // may move nodes_: `current` is not used after this
      nodes_[static_cast<std::size_t>(node)].children[static_cast<std::size_t>(child)] = next;
    }
    node = next;
  }
  // Reducing here keeps at most 256 leaves, so every palette index fits the uint8_t that IndexOf
  // returns.
  while (leafCount_ > kMaxColours) {
    reduce();
  }
}

void TOctreeQuantizer::InsertImage(const TScreenImage& image) {
  for (int y = 0; y < image.height; ++y) {
    const std::uint8_t* pixel = image.Pixel(0, y);
    for (int x = 0; x < image.BitmapWidth(); ++x, pixel += 3) {
      // Pixels are stored blue, green, red.
      Insert(pixel[2], pixel[1], pixel[0]);
    }
  }
}

void TOctreeQuantizer::reduce() {
  int level = 7;
  // The deepest listed level wins. Deeper lists are empty at that point, so the children freed
  // below are not in any list.
  while (level > 0 && reducible_[static_cast<std::size_t>(level)] == kNone) {
    --level;
  }
  const std::int32_t node = reducible_[static_cast<std::size_t>(level)];
  if (node == kNone) {
    return;
  }
  Node& reduced = nodes_[static_cast<std::size_t>(node)];
  reducible_[static_cast<std::size_t>(level)] = reduced.next;
  std::size_t children = 0;
  for (std::int32_t& child : reduced.children) {
    if (child == kNone) {
      continue;
    }
    const Node& folded = nodes_[static_cast<std::size_t>(child)];
    reduced.count += folded.count;
    reduced.redSum += folded.redSum;
    reduced.greenSum += folded.greenSum;
    reduced.blueSum += folded.blueSum;
    freeNode(child);
    child = kNone;
    ++children;
  }
  reduced.leaf = true;
  // The children become one leaf. For example, three folded leaves lower the count by two.
  leafCount_ -= children - 1;
}

void TOctreeQuantizer::numberLeaves(std::int32_t node, std::vector<TRgb>& palette) {
  Node& current = nodes_[static_cast<std::size_t>(node)];
  if (current.leaf) {
    current.paletteIndex = static_cast<std::int32_t>(palette.size());
    // Guards the division when a leaf holds no pixel; that leaf's colour is then black.
    const std::uint64_t count = current.count == 0 ? 1 : current.count;
    palette.push_back({static_cast<std::uint8_t>(current.redSum / count),
                       static_cast<std::uint8_t>(current.greenSum / count),
                       static_cast<std::uint8_t>(current.blueSum / count)});
    return;
  }
  for (const std::int32_t child : current.children) {
    if (child != kNone) {
      numberLeaves(child, palette);
    }
  }
}

std::vector<TRgb> TOctreeQuantizer::Palette() {
  std::vector<TRgb> palette;
  numberLeaves(root_, palette);
  return palette;
}

std::uint8_t TOctreeQuantizer::IndexOf(std::uint8_t red, std::uint8_t green,
                                       std::uint8_t blue) const {
  std::int32_t node = root_;
  for (int level = 0; node != kNone; ++level) {
    const Node& current = nodes_[static_cast<std::size_t>(node)];
    if (current.leaf) {
      return static_cast<std::uint8_t>(current.paletteIndex);
    }
    node = current.children[static_cast<std::size_t>(childNumber(red, green, blue, level))];
  }
  // Reached when the path ends at a missing child, that is, for a colour never inserted.
  return 0;
}

}  // namespace zentralog
