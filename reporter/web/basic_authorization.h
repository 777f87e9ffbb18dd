// The header that sends a user and a password with Basic authorisation.
#ifndef REPORTER_WEB_BASIC_AUTHORIZATION_H_
#define REPORTER_WEB_BASIC_AUTHORIZATION_H_

#include <string>
#include <string_view>

namespace zentralog {

// "Authorization: Basic " and the Base64 text of user ":" password.
std::string basicAuthorizationHeader(std::string_view user, std::string_view password);

}  // namespace zentralog

#endif  // REPORTER_WEB_BASIC_AUTHORIZATION_H_
