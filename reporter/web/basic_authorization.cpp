/*
 * Builds a Basic authorisation header line from the user and password joined by a colon, then
 * Base64-encoded.
 */
#include "reporter/web/basic_authorization.h"

#include "reporter/support/base64.h"

namespace zentralog {

std::string basicAuthorizationHeader(std::string_view user, std::string_view password) {
  return "Authorization: Basic " + EncodeBase64(std::string(user) + ":" + std::string(password));
}

}  // namespace zentralog
