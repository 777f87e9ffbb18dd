/*
 * Builds a multipart/form-data body in memory. Each added field or file becomes a part opened by
 * "--" and the boundary, and finish appends the closing "--boundary--". contentTypeHeader names
 * the same boundary fixed at construction, so the header and the body can be taken in either
 * order.
 */
#include "reporter/web/multipart_body.h"

#include <random>

#include "reporter/support/format_hex.h"

namespace zentralog {

namespace {

std::string randomBoundary() {
  std::random_device entropy;
  std::uniform_int_distribution<unsigned> below(0, 0xFFFE);
  // 27 dashes plus three four-digit groups give a 39-character boundary.
  std::string boundary(27, '-');
  for (int group = 0; group < 3; ++group)
    boundary += formatHex(below(entropy), 4);
  return boundary;
}

}  // namespace

TMultipartBody::TMultipartBody() : boundary_(randomBoundary()) {}

std::string TMultipartBody::contentTypeHeader() const {
  return "Content-Type: multipart/form-data; boundary=" + boundary_;
}

void TMultipartBody::addField(std::string_view name, std::string_view value) {
  body_.append("--").append(boundary_).append("\r\nContent-Disposition: form-data; name=\"");
  body_.append(name).append("\";\r\n\r\n").append(value).append("\r\n");
}

void TMultipartBody::addFile(std::string_view name, std::string_view fileName,
                             std::string_view bytes) {
  body_.append("--").append(boundary_).append("\r\nContent-Disposition: form-data; name=\"");
  body_.append(name).append("\"; filename=\"").append(fileName);
  body_.append("\";\r\nContent-Type: application/octet-stream\r\n\r\n");
  body_.append(bytes).append("\r\n");
}

// Keeps the part's name in the form even when the file has no content.
void TMultipartBody::addMissingFile(std::string_view name) {
  addFile(name, "", "");
}

std::string TMultipartBody::finish() {
  body_.append("--").append(boundary_).append("--\r\n");
  return std::move(body_);
}

}  // namespace zentralog
