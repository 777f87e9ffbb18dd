// The zip format's traditional password encryption (the three-key stream cipher).
#ifndef REPORTER_ATTACH_ZIP_CRYPTO_H_
#define REPORTER_ATTACH_ZIP_CRYPTO_H_

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace zentralog {

class TZipCrypto final {
 public:
  explicit TZipCrypto(std::string_view password);

  // The 12-byte encryption header that starts an entry's data: ten random bytes and the two
  // high bytes of the entry's CRC, enciphered.
  std::array<std::uint8_t, 12> header(std::uint32_t entryCrc);

  // Enciphers `bytes` in place, continuing the stream after the header.
  void encode(std::span<std::uint8_t> bytes);

 private:
  std::uint8_t encodeByte(std::uint8_t plain);
  void update(std::uint8_t plain);

  std::array<std::uint32_t, 3> keys_;
};

}  // namespace zentralog

#endif  // REPORTER_ATTACH_ZIP_CRYPTO_H_
