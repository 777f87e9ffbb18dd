// Base64 text of bytes, used to show names that cannot be deciphered.
#ifndef REPORTER_SUPPORT_BASE64_TEXT_H_
#define REPORTER_SUPPORT_BASE64_TEXT_H_

#include <cstdint>
#include <span>
#include <string>

namespace zentralog {

// Standard alphabet, "=" fill.
std::string base64Text(std::span<const std::uint8_t> bytes);

}  // namespace zentralog

#endif  // REPORTER_SUPPORT_BASE64_TEXT_H_
