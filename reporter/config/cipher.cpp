/*
 * Implements an 8-byte, 32-round block function keyed by four big-endian words of a password's MD5
 * digest and chains it as CBC from an all-0xFF block; a final part under 8 bytes is XORed with the
 * encrypted last chaining block, so output length equals input length. A lazily built process-wide
 * key, starting as the empty password's, serves the keyless overloads until setCipherPassword
 * replaces it.
 */
#include "reporter/config/cipher.h"

#include <md5.h>

#include <algorithm>
#include <string>

namespace zentralog {

namespace {

constexpr std::uint32_t kDelta = 0x9E3779B9;
constexpr int kRounds = 32;
// Decryption runs the rounds backwards, so it starts from the sum encryption ends on: kDelta added
// kRounds times, wrapping modulo 2^32.
constexpr std::uint32_t kDecryptStartSum = kDelta * kRounds;  // 0xC6EF3720
constexpr std::size_t kBlockSize = 8;

using Block = std::array<std::uint8_t, kBlockSize>;

constexpr Block kInitialValue = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

std::uint32_t readBigEndian(const std::uint8_t* p) {
  // Bytes are taken most significant first, whatever the host byte order.
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         std::uint32_t{p[3]};
}

void writeBigEndian(std::uint32_t value, std::uint8_t* p) {
  p[0] = static_cast<std::uint8_t>(value >> 24);
  p[1] = static_cast<std::uint8_t>(value >> 16);
  p[2] = static_cast<std::uint8_t>(value >> 8);
  p[3] = static_cast<std::uint8_t>(value);
}

// The round mixes one half from the other. Unlike the textbook round, each half is combined
// with a key word by XOR (not addition) before the shifted terms and the second key word are
// added; this is the format's own variant and must stay exactly as it is.
std::uint32_t mix(std::uint32_t half, std::uint32_t sum, std::uint32_t keyA, std::uint32_t keyB) {
  return (half << 4) + (half ^ keyA) + ((half >> 5) ^ sum) + keyB;
}

void encryptBlock(const CipherKey& k, std::uint8_t* block) {
  std::uint32_t x = readBigEndian(block);
  std::uint32_t y = readBigEndian(block + 4);
  std::uint32_t sum = 0;
  for (int round = 0; round < kRounds; ++round) {
    sum += kDelta;
    x += mix(y, sum, k[0], k[1]);
    y += mix(x, sum, k[2], k[3]);
  }
  writeBigEndian(x, block);
  writeBigEndian(y, block + 4);
}

void decryptBlock(const CipherKey& k, std::uint8_t* block) {
  std::uint32_t x = readBigEndian(block);
  std::uint32_t y = readBigEndian(block + 4);
  std::uint32_t sum = kDecryptStartSum;
  for (int round = 0; round < kRounds; ++round) {
    // Each round undoes an encryption round in reverse: y first with the same sum, then x, and
    // only then is sum stepped back.
    y -= mix(x, sum, k[2], k[3]);
    x -= mix(y, sum, k[0], k[1]);
    sum -= kDelta;
  }
  writeBigEndian(x, block);
  writeBigEndian(y, block + 4);
}

void xorInto(std::uint8_t* target, const std::uint8_t* source, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    target[i] ^= source[i];
  }
}

// The short tail is a stream step in both directions: XOR with the encrypted chaining value.
void applyTail(const CipherKey& key, Block chain, std::span<std::uint8_t> tail) {
  // chain arrives by value, so encrypting it here leaves the caller's chaining block untouched; in
  // both directions it holds the last ciphertext block, so both produce the same keystream.
  encryptBlock(key, chain.data());
  xorInto(tail.data(), chain.data(), tail.size());
}

struct ProcessKey {
  std::string password;
  // Starting from the empty password's key matches the empty password string, so setting "" first
  // changes nothing.
  CipherKey key = cipherKeyFromPassword({});
};

ProcessKey& processKey() {
  // A function-local static, built on first use rather than during static initialisation.
  static ProcessKey state;
  return state;
}

}  // namespace

CipherKey cipherKeyFromPassword(std::string_view password) {
  MD5_CTX context;
  MD5Init(&context);
  MD5Update(&context, reinterpret_cast<const std::uint8_t*>(password.data()), password.size());
  std::uint8_t digest[MD5_DIGEST_LENGTH];
  MD5Final(digest, &context);
  return {readBigEndian(digest), readBigEndian(digest + 4), readBigEndian(digest + 8),
          readBigEndian(digest + 12)};
}

void encipherBytes(const CipherKey& key, std::span<std::uint8_t> data) {
  Block chain = kInitialValue;
  std::size_t offset = 0;
  // offset grows by 8 only while at least 8 bytes remain, so the unsigned subtraction never wraps;
  // 13 bytes give one chained block and a 5-byte tail, fewer than 8 bytes are all tail, and empty
  // data is left unchanged.
  for (; data.size() - offset >= kBlockSize; offset += kBlockSize) {
    std::uint8_t* block = data.data() + offset;
    xorInto(block, chain.data(), kBlockSize);
    encryptBlock(key, block);
    // Each ciphertext block becomes the chaining value for the next one.
    std::copy_n(block, kBlockSize, chain.begin());
  }
  applyTail(key, chain, data.subspan(offset));
}

void decipherBytes(const CipherKey& key, std::span<std::uint8_t> data) {
  Block chain = kInitialValue;
  std::size_t offset = 0;
  for (; data.size() - offset >= kBlockSize; offset += kBlockSize) {
    std::uint8_t* block = data.data() + offset;
    Block cipherText;
    // The ciphertext is saved before the in-place decryption because it is the next block's
    // chaining value and the source of the tail's keystream.
    std::copy_n(block, kBlockSize, cipherText.begin());
    decryptBlock(key, block);
    xorInto(block, chain.data(), kBlockSize);
    chain = cipherText;
  }
  applyTail(key, chain, data.subspan(offset));
}

void setCipherPassword(std::string_view password) {
  ProcessKey& state = processKey();
  // An unchanged password skips the MD5 recomputation.
  if (state.password == password) {
    return;
  }
  state.password.assign(password);
  state.key = cipherKeyFromPassword(password);
}

void encipherBytes(std::span<std::uint8_t> data) {
  encipherBytes(processKey().key, data);
}

void decipherBytes(std::span<std::uint8_t> data) {
  decipherBytes(processKey().key, data);
}

}  // namespace zentralog
