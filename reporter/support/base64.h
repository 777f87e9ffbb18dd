// Base64 with the standard alphabet and "=" fill, no line breaks: mail attachments, web
// fields and the names of debug data that cannot be deciphered.
#ifndef REPORTER_SUPPORT_BASE64_H_
#define REPORTER_SUPPORT_BASE64_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zentralog {

// 4 * ceil(n / 3) characters; the empty text for no bytes.
std::string EncodeBase64(std::span<const std::uint8_t> bytes);
std::string EncodeBase64(std::string_view text);

// The bytes of `text`, whose length must be a multiple of 4 (otherwise the result is empty);
// one or two final "=" shorten it by one or two bytes. Characters outside the alphabet are
// not rejected: they decode as the value 0.
std::vector<std::uint8_t> DecodeBase64(std::string_view text);

}  // namespace zentralog

#endif  // REPORTER_SUPPORT_BASE64_H_
