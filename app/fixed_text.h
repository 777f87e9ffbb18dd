// Text of a fixed capacity, counted in characters.
#ifndef APP_FIXED_TEXT_H_
#define APP_FIXED_TEXT_H_

#include <QString>
#include <cstddef>

// Holds at most `Capacity` characters: assigning a longer text keeps its first `Capacity`
// characters, silently.
template <std::size_t Capacity>
class FixedText {
 public:
  FixedText() = default;

  FixedText& operator=(const QString& text) {
    text_ = text.left(static_cast<qsizetype>(Capacity));
    return *this;
  }

  void clear() { text_.clear(); }
  bool isEmpty() const { return text_.isEmpty(); }
  const QString& text() const { return text_; }
  operator const QString&() const { return text_; }

 private:
  QString text_;
};

#endif  // APP_FIXED_TEXT_H_
