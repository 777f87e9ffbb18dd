/*
 * Implements the three-key stream cipher. The keys start from fixed constants and are stirred with
 * each password byte. Every enciphered byte then advances them with its plaintext, so header and
 * encode share one keystream and must be called in that order.
 */
#include "reporter/attach/zip_crypto.h"

#include <random>

#include "reporter/attach/crc32.h"

namespace zentralog {

TZipCrypto::TZipCrypto(std::string_view password) : keys_{0x12345678U, 0x23456789U, 0x34567890U} {
  for (const char c : password) {
    update(static_cast<std::uint8_t>(c));
  }
}

void TZipCrypto::update(std::uint8_t plain) {
  keys_[0] = crc32Step(keys_[0], plain);
  keys_[1] = (keys_[1] + (keys_[0] & 0xFF)) * 134775813U + 1;
  keys_[2] = crc32Step(keys_[2], static_cast<std::uint8_t>(keys_[1] >> 24));
}

std::uint8_t TZipCrypto::encodeByte(std::uint8_t plain) {
  // The mask comes only from keys_[2]. The keys are updated with the plaintext only after the mask
  // is taken.
  const std::uint32_t temp = (keys_[2] & 0xFFFF) | 2;
  const auto mask = static_cast<std::uint8_t>((temp * (temp ^ 1)) >> 8);
  update(plain);
  return plain ^ mask;
}

std::array<std::uint8_t, 12> TZipCrypto::header(std::uint32_t entryCrc) {
  std::random_device random;
  std::array<std::uint8_t, 12> bytes{};
  // Ten random bytes make the keystream of every entry differ, even for the same password.
  for (std::size_t i = 0; i < 10; ++i) {
    bytes[i] = encodeByte(static_cast<std::uint8_t>(random()));
  }
  bytes[10] = encodeByte(static_cast<std::uint8_t>(entryCrc >> 16));
  bytes[11] = encodeByte(static_cast<std::uint8_t>(entryCrc >> 24));
  return bytes;
}

void TZipCrypto::encode(std::span<std::uint8_t> bytes) {
  for (std::uint8_t& byte : bytes) {
    byte = encodeByte(byte);
  }
}

}  // namespace zentralog
