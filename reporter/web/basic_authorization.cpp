#include "reporter/web/basic_authorization.h"

#include <cstdint>
#include <span>

#include "reporter/support/base64_text.h"

namespace zentralog {

std::string basicAuthorizationHeader(std::string_view user, std::string_view password) {
  const std::string pair = std::string(user) + ":" + std::string(password);
  return "Authorization: Basic " +
         base64Text(std::span(reinterpret_cast<const std::uint8_t*>(pair.data()), pair.size()));
}

}  // namespace zentralog
