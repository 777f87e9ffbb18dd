// Replacing every occurrence of a text in a string.
#ifndef REPORTER_SUPPORT_REPLACE_ALL_H_
#define REPORTER_SUPPORT_REPLACE_ALL_H_

#include <string>
#include <string_view>

namespace zentralog {

// Replaces every occurrence of `from` in `text` by `to`, left to right; text that a
// replacement put in is not searched again.
inline void replaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace zentralog

#endif  // REPORTER_SUPPORT_REPLACE_ALL_H_
