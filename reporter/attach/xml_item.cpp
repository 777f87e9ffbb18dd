/*
 * Builds an element tree in memory and renders it as indented XML text. TXMLItems owns its
 * elements through unique_ptr, so an element's address stays fixed as the list grows. Text starts
 * a recursive render in which each child is indented two spaces more than its parent.
 */
#include "reporter/attach/xml_item.h"

namespace zentralog {

TXMLItem& TXMLItems::Add(std::string_view name) {
  items_.push_back(std::make_unique<TXMLItem>(name, parent_));
  return *items_.back();
}

TXMLItem::TXMLItem(std::string_view name, TXMLItem* parent) : name_(name), parent_(parent) {}

void TXMLItem::AddAttribute(std::string_view name, std::string_view value) {
  attributes_ += ' ';
  attributes_ += name;
  attributes_ += "=\"";
  for (const char c : value) {
    const auto code = static_cast<unsigned char>(c);
    // For example, '&' (38) becomes "&#038;" and a tab (9) becomes "&#009;".
    if (code < 32 || code >= 127 || c == '"' || c == '&' || c == '\'' || c == '<' || c == '>') {
      attributes_ += "&#";
      attributes_ += static_cast<char>('0' + code / 100);
      attributes_ += static_cast<char>('0' + code / 10 % 10);
      attributes_ += static_cast<char>('0' + code % 10);
      attributes_ += ';';
    } else {
      attributes_ += c;
    }
  }
  attributes_ += '"';
}

std::string TXMLItem::Text() const {
  std::string out;
  render(out, "");
  return out;
}

void TXMLItem::render(std::string& out, const std::string& indentation) const {
  out += indentation + "<" + name_ + attributes_;
  if (textContent_.empty() && children_.Count() == 0) {
    out += "/>\r\n";
    return;
  }
  out += ">" + textContent_;
  if (children_.Count() != 0) {
    out += "\r\n";
    const std::string inner = indentation + "  ";
    for (std::size_t i = 0; i < children_.Count(); ++i) {
      children_.Items(i).render(out, inner);
    }
    // With children, the closing tag goes on its own line at the element's indentation. An element
    // with only text closes on the same line.
    out += indentation;
  }
  out += "</" + name_ + ">\r\n";
}

}  // namespace zentralog
