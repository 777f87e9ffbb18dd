// The text of a linker map file, held whole in memory for a scanner to walk.
#ifndef REPORTER_DEBUGINFO_ABSTRACT_MAP_PARSER_H_
#define REPORTER_DEBUGINFO_ABSTRACT_MAP_PARSER_H_

#include <string>
#include <string_view>

namespace zentralog {

class TZLAbstractMapParser {
 public:
  explicit TZLAbstractMapParser(std::string text) : text_(std::move(text)) {}
  virtual ~TZLAbstractMapParser() = default;
  TZLAbstractMapParser(const TZLAbstractMapParser&) = delete;
  TZLAbstractMapParser& operator=(const TZLAbstractMapParser&) = delete;

 protected:
  std::string_view text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace zentralog

#endif  // REPORTER_DEBUGINFO_ABSTRACT_MAP_PARSER_H_
