// An XML element writer: elements with escaped attributes, raw text content and children
// indented by two spaces per level, lines ended by CR LF.
#ifndef REPORTER_ATTACH_XML_ITEM_H_
#define REPORTER_ATTACH_XML_ITEM_H_

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zentralog {

class TXMLItem;

// An ordered list of owned elements.
class TXMLItems final {
 public:
  explicit TXMLItems(TXMLItem* parent = nullptr) : parent_(parent) {}

  // Appends a new element named `name`; the reference stays valid while the list lives.
  TXMLItem& Add(std::string_view name);
  TXMLItem& Items(std::size_t index) const { return *items_.at(index); }
  std::size_t Count() const { return items_.size(); }

 private:
  TXMLItem* parent_;
  std::vector<std::unique_ptr<TXMLItem>> items_;
};

class TXMLItem final {
 public:
  explicit TXMLItem(std::string_view name, TXMLItem* parent = nullptr);
  TXMLItem(const TXMLItem&) = delete;
  TXMLItem& operator=(const TXMLItem&) = delete;

  // Appends ` name="value"`; every character below 32, `"`, `&`, `'`, `<`, `>` and every
  // one from 127 to 255 of the value becomes "&#" + three decimal digits + ";".
  void AddAttribute(std::string_view name, std::string_view value);
  TXMLItem& AddChild(std::string_view name) { return children_.Add(name); }

  // The element and its children; an element without text and children is written "<x/>".
  std::string Text() const;

  const std::string& Name() const { return name_; }
  const std::string& Attributes() const { return attributes_; }
  // Written as it is stored, without escaping.
  const std::string& TextContent() const { return textContent_; }
  void SetTextContent(std::string_view text) { textContent_ = text; }
  const TXMLItems& Children() const { return children_; }
  TXMLItem* Parent() const { return parent_; }

 private:
  void render(std::string& out, const std::string& indentation) const;

  std::string name_;
  std::string attributes_;
  std::string textContent_;
  TXMLItems children_{this};
  TXMLItem* parent_;
};

}  // namespace zentralog

#endif  // REPORTER_ATTACH_XML_ITEM_H_
