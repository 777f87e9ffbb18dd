/*
 * Standard Base64 with "=" fill. The encoder packs each group of up to three bytes into 24 bits
 * and emits four characters. The decoder reverses this through kValues, a table built at compile
 * time from kAlphabet.
 */
#include "reporter/support/base64.h"

#include <algorithm>
#include <array>

namespace zentralog {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Maps each alphabet character to its 6-bit index. Every other byte, "=" included, maps to 0.
constexpr std::array<std::uint8_t, 256> kValues = [] {
  std::array<std::uint8_t, 256> values{};
  for (std::uint8_t i = 0; i < 64; ++i) {
    values[static_cast<unsigned char>(kAlphabet[i])] = i;
  }
  return values;
}();

}  // namespace

std::string EncodeBase64(std::span<const std::uint8_t> bytes) {
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t count = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t group = static_cast<std::uint32_t>(bytes[i]) << 16;
    if (count > 1) {
      group |= static_cast<std::uint32_t>(bytes[i + 1]) << 8;
    }
    if (count > 2) {
      group |= bytes[i + 2];
    }
    for (std::size_t k = 0; k < 4; ++k) {
      // count + 1 characters carry data and the rest are "=". For example, the single byte 0x4D
      // gives group 0x4D0000; bits 23–18 are 19 ("T"), bits 17–12 are 16 ("Q"), and the output is
      // "TQ==".
      text += k <= count ? kAlphabet[(group >> (18 - 6 * k)) & 0x3F] : '=';
    }
  }
  return text;
}

std::string EncodeBase64(std::string_view text) {
  return EncodeBase64(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::vector<std::uint8_t> DecodeBase64(std::string_view text) {
  std::vector<std::uint8_t> bytes;
  // An empty text passes this test and decodes to no bytes.
  if (text.size() % 4 != 0) {
    return bytes;
  }
  bytes.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    std::uint32_t group = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      group = group << 6 | kValues[static_cast<unsigned char>(text[i + k])];
    }
    bytes.push_back(static_cast<std::uint8_t>(group >> 16));
    bytes.push_back(static_cast<std::uint8_t>(group >> 8));
    bytes.push_back(static_cast<std::uint8_t>(group));
  }
  // Fill characters decode as 0, so the last group still yields three bytes that the padding count
  // then trims. For example, "TQ==" gives 0x4D, 0, 0, and two bytes are dropped.
  const std::size_t fill = text.ends_with("==") ? 2 : text.ends_with('=') ? 1 : 0;
  bytes.resize(bytes.size() - fill);
  return bytes;
}

}  // namespace zentralog
