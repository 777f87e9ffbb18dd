/*
 * Pulls form values out of a page's HTML text with plain string scans instead of a parser. A tag
 * scanner finds each tag with a given opening, ignoring case, and cuts its text up to an end
 * marker while tracking quotes. The helpers then read the "name" and "value" attributes by running
 * a second scanner over that tag text. Inputs, text areas and selects are found by name this way,
 * and a select's text is scanned once more for its options.
 */
#include "reporter/web/html_form_reader.h"

#include <initializer_list>
#include <optional>
#include <vector>

#include "reporter/support/ascii_case.h"
#include "reporter/web/html_decode.h"
#include "reporter/web/web_text.h"

namespace zentralog {

namespace {

// The text with the spaces before and after every "=" removed.
std::string withoutSpacesAroundEquals(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ' ') {
      std::size_t next = i;
      while (next < text.size() && text[next] == ' ')
        ++next;
      // A run of spaces is dropped whole when the next non-space is '=' or the kept text already
      // ends in '='. So name = "a" becomes name="a", and other spaces stay.
      const bool beforeEquals = next < text.size() && text[next] == '=';
      const bool afterEquals = !result.empty() && result.back() == '=';
      if (beforeEquals || afterEquals) {
        i = next - 1;
        continue;
      }
    }
    result += text[i];
  }
  return result;
}

// Scans a page for tags of one kind, one after the other.
class TTagScanner final {
 public:
  TTagScanner(std::string_view text, std::string_view opening,
              std::initializer_list<std::string_view> endMarkers)
      : text_(text), lower_(lowerCase(text)), opening_(lowerCase(opening)) {
    for (const std::string_view marker : endMarkers)
      markers_.push_back(lowerCase(marker));
  }

  // The next tag's text from after its opening up to where an end marker begins (outside
  // quotes, or outside the tag), trimmed, without spaces around "=" and decoded.
  std::optional<std::string> next() {
    const std::size_t found = lower_.find(opening_, start_);
    if (found == std::string::npos)
      return std::nullopt;
    const std::size_t begin = found + opening_.size();
    bool inQuotes = false;
    bool inTag = true;
    std::size_t i = begin;
    for (; i < text_.size(); ++i) {
      // End markers count only outside quotes or outside the tag, so a '>' inside a quoted value
      // does not end it. Past the tag's '>', the scan runs on through the content until a marker
      // such as "</textarea>" appears. Either quote character toggles the same flag.
      if ((!inQuotes || !inTag) && markerStartsAt(i))
        break;
      const char c = text_[i];
      if (c == '"' || c == '\'') {
        inQuotes = !inQuotes;
      } else if (c == '>' && !inQuotes) {
        inTag = false;
      } else if (c == '<' && !inTag) {
        inTag = true;
      }
    }
    // The next search starts where this tag's end marker begins, or at the text's end when no
    // marker was found.
    start_ = i;
    return HtmlDecode(withoutSpacesAroundEquals(trimmed(text_.substr(begin, i - begin))));
  }

 private:
  bool markerStartsAt(std::size_t at) const {
    for (const std::string& marker : markers_) {
      if (lower_.compare(at, marker.size(), marker) == 0)
        return true;
    }
    return false;
  }

  std::string_view text_;
  std::string lower_;
  std::string opening_;
  std::vector<std::string> markers_;
  std::size_t start_ = 0;
};

// The value of the attribute `attribute` ("name" or "value") of a tag's text, without a
// leading and a trailing quote.
std::string attributeValue(std::string_view tag, std::string_view attribute) {
  // This runs on tag text already stripped of spaces around '=', so the value ends at the first
  // space, '>' or "/>" outside quotes. For example, name="a b" id=c gives "a b" with its quotes,
  // which are removed below.
  TTagScanner scanner(tag, std::string(attribute) + "=", {" ", ">", "/>"});
  // Empty when the tag has no such attribute.
  std::string value = scanner.next().value_or("");
  if (!value.empty() && (value.front() == '"' || value.front() == '\''))
    value.erase(0, 1);
  if (!value.empty() && (value.back() == '"' || value.back() == '\''))
    value.pop_back();
  return value;
}

bool isNamed(std::string_view tag, std::string_view name) {
  return equalsIgnoringCase(attributeValue(tag, "name"), name);
}

// The text of the first tag of `opening` named `name`.
std::optional<std::string> namedTag(std::string_view text, std::string_view opening,
                                    std::initializer_list<std::string_view> endMarkers,
                                    std::string_view name) {
  TTagScanner scanner(text, opening, endMarkers);
  // Tags are read in page order until one has a matching name.
  while (std::optional<std::string> tag = scanner.next()) {
    if (isNamed(*tag, name))
      return tag;
  }
  return std::nullopt;
}

// An option's visible text: without the runs from "&" to the next space, after the first ">".
std::string visibleOptionText(std::string_view option) {
  std::string kept;
  for (std::size_t i = 0; i < option.size(); ++i) {
    // Skips from the '&' to just before the next space, which is kept. A '&' with no space after
    // it ends the text: "value=2>Low &x" keeps "value=2>Low " and gives "Low".
    if (option[i] == '&') {
      const std::size_t space = option.find(' ', i);
      if (space == std::string_view::npos)
        break;
      i = space - 1;
      continue;
    }
    kept += option[i];
  }
  // Text before the first '>' is the option's attributes, so an option without '>' has no visible
  // text.
  const std::size_t close = kept.find('>');
  return std::string(
      trimmed(close == std::string::npos ? "" : std::string_view(kept).substr(close + 1)));
}

}  // namespace

std::string GetInputValue(std::string_view text, std::string_view name) {
  TTagScanner scanner(text, "<input ", {">", "/>"});
  while (std::optional<std::string> tag = scanner.next()) {
    // Drops a '/' left at the end of the tag text, so the last unquoted value does not take it in.
    if (!tag->empty() && tag->back() == '/')
      tag->pop_back();
    if (!isNamed(*tag, name))
      continue;
    std::string value = attributeValue(*tag, "value");
    // An input with this name but an empty value is passed over, so a later one that has a value
    // can still be found.
    if (!value.empty())
      return value;
  }
  return {};
}

std::string GetTextAreaValue(std::string_view text, std::string_view name) {
  const std::optional<std::string> tag = namedTag(text, "<textarea ", {"</textarea>", "/>"}, name);
  if (!tag)
    return {};
  // The tag text runs past its '>' up to "</textarea>", so the content is what follows the first
  // '>': "name=c> hi " gives "hi".
  const std::size_t close = tag->find('>');
  return close == std::string::npos
             ? std::string()
             : std::string(trimmed(std::string_view(*tag).substr(close + 1)));
}

bool HasTextArea(std::string_view text, std::string_view name) {
  return namedTag(text, "<textarea ", {"</textarea>", "/>"}, name).has_value();
}

bool HasSelect(std::string_view text, std::string_view name) {
  return namedTag(text, "<select ", {"</select>"}, name).has_value();
}

std::string GetSelectValue(std::string_view text, std::string_view name) {
  const std::optional<std::string> select = namedTag(text, "<select ", {"</select>"}, name);
  if (!select)
    return {};
  TTagScanner options(*select, "<option ", {"</option>"});
  while (std::optional<std::string> option = options.next()) {
    // Any occurrence of "selected" in the option's text counts, whether in the attributes or the
    // visible text.
    if (lowerCase(*option).find("selected") != std::string::npos) {
      return attributeValue(*option, "value");
    }
  }
  return {};
}

std::string GetSelectOptionByText(std::string_view text, std::string_view name,
                                  std::string_view optionText) {
  const std::optional<std::string> select = namedTag(text, "<select ", {"</select>"}, name);
  if (!select)
    return {};
  TTagScanner options(*select, "<option ", {"</option>"});
  while (std::optional<std::string> option = options.next()) {
    if (visibleOptionText(*option) == optionText)
      return attributeValue(*option, "value");
  }
  return {};
}

std::string ExtractAfter(std::string_view text, std::string_view key, int n) {
  const std::string lower = lowerCase(text);
  const std::string lowerKey = lowerCase(key);
  if (lowerKey.empty() || n < 1)
    return {};
  std::size_t at = 0;
  for (int occurrence = 0; occurrence < n; ++occurrence) {
    // Each search starts one past the previous hit, so overlapping hits count: key "aa" in "aaa"
    // is found at 0 and at 1.
    at = lower.find(lowerKey, occurrence == 0 ? 0 : at + 1);
    if (at == std::string::npos)
      return {};
  }
  const std::size_t begin = at + lowerKey.size();
  // The key is found in the lower-cased copy, but the value is cut from the original text, so its
  // case is kept. Key "id=" in "ID=42&x" gives "42", and without a stop character the rest of the
  // text is returned.
  const std::size_t end = text.find_first_of(" \"&'<>\\", begin);
  return std::string(
      text.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin));
}

}  // namespace zentralog
