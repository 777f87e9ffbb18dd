// The multipart form body the uploads and the tracker connections send, with its boundary.
#ifndef REPORTER_WEB_MULTIPART_BODY_H_
#define REPORTER_WEB_MULTIPART_BODY_H_

#include <string>
#include <string_view>

namespace zentralog {

class TMultipartBody final {
 public:
  // A boundary of 27 dashes and three random groups of four upper-case hexadecimal digits.
  TMultipartBody();
  explicit TMultipartBody(std::string boundary) : boundary_(std::move(boundary)) {}

  // "Content-Type: multipart/form-data; boundary=...".
  std::string contentTypeHeader() const;

  void addField(std::string_view name, std::string_view value);
  void addFile(std::string_view name, std::string_view fileName, std::string_view bytes);
  // An empty file part for a file that is not there.
  void addMissingFile(std::string_view name);

  // The body with its closing boundary; the object is spent.
  std::string finish();

 private:
  std::string boundary_;
  std::string body_;
};

}  // namespace zentralog

#endif  // REPORTER_WEB_MULTIPART_BODY_H_
