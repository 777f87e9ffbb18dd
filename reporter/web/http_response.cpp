/*
 * Copies one response's fields into another and resets a response to a default-constructed one,
 * both through the defaulted copy assignment.
 */
#include "reporter/web/http_response.h"

#include <stdexcept>

namespace zentralog {

void THTTPResponse::Assign(const THTTPResponse* source) {
  if (source == nullptr) {
    throw std::invalid_argument("Cannot assign a THTTPResponse class to a NIL value.");
  }
  *this = *source;
}

void THTTPResponse::Clear() {
  *this = THTTPResponse();
}

}  // namespace zentralog
