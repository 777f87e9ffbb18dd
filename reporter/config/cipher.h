// The block cipher that protects a module's debug-data names and the password check of its
// options block: a 32-round block function on 8-byte blocks keyed by the MD5 digest of a
// password, chained as CBC with an all-0xFF initial value.
#ifndef REPORTER_CONFIG_CIPHER_H_
#define REPORTER_CONFIG_CIPHER_H_

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace zentralog {

// The four key words: the MD5 digest of the password read as big-endian 32-bit words.
using CipherKey = std::array<std::uint32_t, 4>;

CipherKey cipherKeyFromPassword(std::string_view password);

// Enciphers or deciphers `data` in place with `key`. Whole 8-byte blocks are chained (CBC,
// initial value eight 0xFF bytes); a final part shorter than 8 bytes is XORed with the
// encryption of the last chaining value, so any length works and the length never changes.
void encipherBytes(const CipherKey& key, std::span<std::uint8_t> data);
void decipherBytes(const CipherKey& key, std::span<std::uint8_t> data);

// The process-wide key used by the debug-data reader. The key is recomputed only when
// `password` differs from the last one set. Not thread-safe: callers serialise (the reporter
// reads debug data under its handling lock). Until a password is set, the key is that of
// the empty password.
void setCipherPassword(std::string_view password);

// encipherBytes / decipherBytes with the process-wide key.
void encipherBytes(std::span<std::uint8_t> data);
void decipherBytes(std::span<std::uint8_t> data);

}  // namespace zentralog

#endif  // REPORTER_CONFIG_CIPHER_H_
