// Character references of an HTML page turned into their ISO 8859-1 characters.
#ifndef REPORTER_WEB_HTML_DECODE_H_
#define REPORTER_WEB_HTML_DECODE_H_

#include <string>
#include <string_view>

namespace zentralog {

// First the named references of the Latin letters and "&amp;", "&quot;", "&lt;", "&gt;",
// "&nbsp;" (a plain space), each replaced everywhere in a fixed order (so "&amp;lt;" ends as
// "<"); then every "&#N;" becomes the character N modulo 256.
std::string HtmlDecode(std::string_view text);

}  // namespace zentralog

#endif  // REPORTER_WEB_HTML_DECODE_H_
