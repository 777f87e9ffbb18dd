/*
 * Decodes HTML character references in two passes. First, each named reference in the table is
 * replaced across the whole text, entry by entry in table order. Then numeric "&#N;" references
 * become single bytes. Because the numeric pass runs on the output of the named one, "&amp;#65;"
 * becomes "&#65;" and then the byte 65. Text without any '&' is returned unchanged.
 */
#include "reporter/web/html_decode.h"

#include <array>
#include <utility>

namespace zentralog {

namespace {

// In the order of replacement; there is no upper-case U with diaeresis.
constexpr std::array<std::pair<std::string_view, char>, 66> kNamedReferences = {{
    {"&Aacute;", '\xC1'}, {"&Eacute;", '\xC9'}, {"&Iacute;", '\xCD'}, {"&Oacute;", '\xD3'},
    {"&Uacute;", '\xDA'}, {"&Yacute;", '\xDD'}, {"&aacute;", '\xE1'}, {"&eacute;", '\xE9'},
    {"&iacute;", '\xED'}, {"&oacute;", '\xF3'}, {"&uacute;", '\xFA'}, {"&yacute;", '\xFD'},
    {"&Acirc;", '\xC2'},  {"&Ecirc;", '\xCA'},  {"&Icirc;", '\xCE'},  {"&Ocirc;", '\xD4'},
    {"&Ucirc;", '\xDB'},  {"&acirc;", '\xE2'},  {"&ecirc;", '\xEA'},  {"&icirc;", '\xEE'},
    {"&ocirc;", '\xF4'},  {"&ucirc;", '\xFB'},  {"&Agrave;", '\xC0'}, {"&Egrave;", '\xC8'},
    {"&Igrave;", '\xCC'}, {"&Ograve;", '\xD2'}, {"&Ugrave;", '\xD9'}, {"&agrave;", '\xE0'},
    {"&egrave;", '\xE8'}, {"&igrave;", '\xEC'}, {"&ograve;", '\xF2'}, {"&ugrave;", '\xF9'},
    {"&Auml;", '\xC4'},   {"&Euml;", '\xCB'},   {"&Iuml;", '\xCF'},   {"&Ouml;", '\xD6'},
    {"&auml;", '\xE4'},   {"&euml;", '\xEB'},   {"&iuml;", '\xEF'},   {"&ouml;", '\xF6'},
    {"&uuml;", '\xFC'},   {"&yuml;", '\xFF'},   {"&Atilde;", '\xC3'}, {"&atilde;", '\xE3'},
    {"&Otilde;", '\xD5'}, {"&otilde;", '\xF5'}, {"&aring;", '\xE5'},  {"&Aring;", '\xC5'},
    {"&Oslash;", '\xD8'}, {"&oslash;", '\xF8'}, {"&AElig;", '\xC6'},  {"&aelig;", '\xE6'},
    {"&Ntilde;", '\xD1'}, {"&ntilde;", '\xF1'}, {"&Ccedil;", '\xC7'}, {"&ccedil;", '\xE7'},
    {"&szlig;", '\xDF'},  {"&THORN;", '\xDE'},  {"&thorn;", '\xFE'},  {"&ETH;", '\xD0'},
    {"&eth;", '\xF0'},    {"&amp;", '&'},       {"&quot;", '"'},      {"&lt;", '<'},
    {"&gt;", '>'},        {"&nbsp;", ' '},
}};

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Every `reference` in `text` replaced by `character`, in one pass over the text.
void replaceEverywhere(std::string& text, std::string_view reference, char character) {
  std::size_t at = text.find(reference);
  if (at == std::string::npos)
    return;
  std::string replaced;
  replaced.reserve(text.size());
  std::size_t from = 0;
  // The search resumes after each replaced reference, so the output is never rescanned for the
  // same reference: "&amp;amp;" yields "&amp;" here.
  for (; at != std::string::npos; at = text.find(reference, from)) {
    replaced.append(text, from, at - from);
    replaced += character;
    from = at + reference.size();
  }
  replaced.append(text, from);
  text = std::move(replaced);
}

}  // namespace

std::string HtmlDecode(std::string_view text) {
  std::string decoded(text);
  if (decoded.find('&') == std::string::npos)
    return decoded;
  // Each later entry sees the output of all earlier ones, so the table's order decides the result.
  for (const auto& [reference, character] : kNamedReferences) {
    replaceEverywhere(decoded, reference, character);
  }
  std::string result;
  result.reserve(decoded.size());
  std::size_t i = 0;
  while (i < decoded.size()) {
    if (decoded.compare(i, 2, "&#") == 0) {
      std::size_t end = i + 2;
      unsigned code = 0;
      while (end < decoded.size() && isDigit(decoded[end])) {
        // Digits are folded modulo 256 as they are read, so long numbers never overflow: "&#321;"
        // goes 3, 32, then 321 % 256 = 65.
        code = (code * 10 + static_cast<unsigned>(decoded[end] - '0')) % 256;
        ++end;
      }
      // At least one digit and a closing ';' are needed. "&#;" and "&#12" without ';' are copied
      // one character at a time, unchanged.
      if (end > i + 2 && end < decoded.size() && decoded[end] == ';') {
        result += static_cast<char>(code);
        i = end + 1;
        continue;
      }
    }
    result += decoded[i++];
  }
  return result;
}

}  // namespace zentralog
