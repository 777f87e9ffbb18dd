// A reader of the pages' rich-text subset.
#include "reporter/pages/rich_text_reader.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>
#include <cctype>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zentralog {

namespace {

// kSkipped drops every text byte and control word of a group marked with \*, until that group
// closes.
enum class Destination { kText, kFontTable, kColourTable, kSkipped };

struct Font {
  QString face;
  bool fixedPitch = false;
  bool modern = false;
};

// What a group inherits from its parent and gets back when it closes.
struct GroupState {
  Destination destination = Destination::kText;
  bool bold = false;
  int colour = 0;
  int font = 0;
  int halfPoints = 24;
};

struct ControlWord {
  std::string_view name;
  // Empty when no digits follow the word's name.
  std::optional<int> parameter;
};

class Reader {
 public:
  Reader(std::string_view rtf, QTextDocument& document)
      : rtf_(rtf), document_(document), cursor_(&document) {}

  // A text without the "{\rtf" prefix leaves the document empty and returns false. True comes only
  // when the outermost group closes with nothing after it but blanks and line breaks. A stray '}'
  // or running out of input returns false, and whatever was read stays in the document.
  bool read() {
    document_.clear();
    cursor_ = QTextCursor(&document_);
    if (!rtf_.starts_with("{\\rtf")) {
      return false;
    }
    while (at_ < rtf_.size()) {
      const char c = rtf_[at_++];
      if (c == '{') {
        // Flushed first, so text before the brace keeps the outer group's format.
        flush();
        stack_.push_back(state_);
      } else if (c == '}') {
        flush();
        if (stack_.empty()) {
          return false;
        }
        state_ = stack_.back();
        stack_.pop_back();
        // The stack is empty again once the outermost group has closed.
        if (stack_.empty()) {
          return rtf_.find_first_not_of(" \r\n", at_) == std::string_view::npos;
        }
      } else if (c == '\\') {
        escape();
      } else if (c != '\r' && c != '\n') {
        addByte(c);
      }
    }
    flush();
    return false;
  }

 private:
  void escape() {
    if (at_ >= rtf_.size()) {
      return;
    }
    const char c = rtf_[at_];
    if (c == '\\' || c == '{' || c == '}') {
      ++at_;
      addByte(c);
      return;
    }
    if (c == '\'') {
      hexCharacter();
      return;
    }
    if (c == '*') {
      ++at_;
      state_.destination = Destination::kSkipped;
      return;
    }
    // Control symbols other than escaped braces, backslash, \' and \* are passed over.
    if (std::isalpha(static_cast<unsigned char>(c)) == 0) {
      ++at_;  // another control symbol: nothing of the subset
      return;
    }
    control(readControlWord());
  }

  // Two hex digits after \' give a character with that code point (0 to 255). When fewer than two
  // bytes remain, reading stops at the end. Digits that do not parse drop the sequence. Bytes read
  // earlier are decoded first, so the new character lands after them.
  void hexCharacter() {
    ++at_;
    if (at_ + 2 > rtf_.size()) {
      at_ = rtf_.size();
      return;
    }
    const std::string digits(rtf_.substr(at_, 2));
    at_ += 2;
    char* end = nullptr;
    const long value = std::strtol(digits.c_str(), &end, 16);
    if (end == digits.c_str() + 2) {
      flushBytes();
      pending_ += QChar(static_cast<char16_t>(value));
    }
  }

  // For example, "\fs20 " gives the name "fs" and the parameter 20, and the space is consumed. A
  // '-' without digits still counts as a parameter and reads as 0.
  ControlWord readControlWord() {
    const std::size_t start = at_;
    while (at_ < rtf_.size() && std::isalpha(static_cast<unsigned char>(rtf_[at_])) != 0) {
      ++at_;
    }
    ControlWord word{rtf_.substr(start, at_ - start), std::nullopt};
    const std::size_t numberStart = at_;
    if (at_ < rtf_.size() && rtf_[at_] == '-') {
      ++at_;
    }
    while (at_ < rtf_.size() && std::isdigit(static_cast<unsigned char>(rtf_[at_])) != 0) {
      ++at_;
    }
    if (at_ > numberStart) {
      const std::string digits(rtf_.substr(numberStart, at_ - numberStart));
      word.parameter = static_cast<int>(std::strtol(digits.c_str(), nullptr, 10));
    }
    if (at_ < rtf_.size() && rtf_[at_] == ' ') {
      ++at_;  // the delimiter belongs to the control word
    }
    return word;
  }

  void control(const ControlWord& word) {
    // A missing parameter means 1, so "\b" turns bold on and "\b0" turns it off.
    const int value = word.parameter.value_or(1);
    switch (state_.destination) {
      case Destination::kSkipped:
        return;
      case Destination::kFontTable:
        fontTableWord(word.name, value);
        return;
      case Destination::kColourTable:
        colourTableWord(word.name, value);
        return;
      case Destination::kText:
        break;
    }
    // fonttbl and colortbl change only the current group's destination, which reverts at its '}'.
    if (word.name == "fonttbl") {
      state_.destination = Destination::kFontTable;
    } else if (word.name == "colortbl") {
      state_.destination = Destination::kColourTable;
      colours_.clear();
      colour_ = QColor(0, 0, 0);
    } else if (word.name == "par") {
      flush();
      cursor_.insertBlock(paragraph_);
    } else if (word.name == "pard") {
      flush();
      paragraph_ = QTextBlockFormat();
      cursor_.setBlockFormat(paragraph_);
    } else if (word.name == "tx") {
      flush();
      QList<QTextOption::Tab> tabs = paragraph_.tabPositions();
      // \txN adds a left tab stop at N twips, divided down to pixels. Stops accumulate until \pard
      // resets the paragraph format.
      tabs.append(QTextOption::Tab(value / kTwipsPerPixel, QTextOption::LeftTab));
      paragraph_.setTabPositions(tabs);
      cursor_.setBlockFormat(paragraph_);
    } else if (word.name == "tab") {
      // flushBytes rather than flush, so the tab joins the same text run.
      flushBytes();
      pending_ += QChar('\t');
    } else if (word.name == "b") {
      switchTo(state_.bold, value != 0);
    } else if (word.name == "cf") {
      switchTo(state_.colour, value);
    } else if (word.name == "f") {
      switchTo(state_.font, value);
    } else if (word.name == "fs") {
      switchTo(state_.halfPoints, value);
    } else if (word.name == "plain") {
      // \plain resets bold, colour and size but keeps the font.
      flush();
      state_.bold = false;
      state_.colour = 0;
      state_.halfPoints = 24;
    }
  }

  void fontTableWord(std::string_view name, int value) {
    if (name == "f") {
      tableFont_ = value;
      // Each \fN starts a fresh entry. The \fmodern and \fprq words that follow apply to it, and
      // only fprq 1 marks fixed pitch.
      fonts_[tableFont_] = Font{};
    } else if (name == "fmodern") {
      fonts_[tableFont_].modern = true;
    } else if (name == "fprq") {
      fonts_[tableFont_].fixedPitch = value == 1;
    }
  }

  void colourTableWord(std::string_view name, int value) {
    if (name == "red") {
      colour_.setRed(value);
    } else if (name == "green") {
      colour_.setGreen(value);
    } else if (name == "blue") {
      colour_.setBlue(value);
    }
  }

  template <typename T>
  void switchTo(T& field, T value) {
    // Flushes only on an actual change, so a repeated switch does not split a run.
    if (field != value) {
      flush();
      field = value;
    }
  }

  void addByte(char c) {
    switch (state_.destination) {
      case Destination::kText:
        bytes_ += c;
        return;
      case Destination::kFontTable:
        if (c == ';') {
          // A font name runs up to ';' and is decoded as UTF-8, then trimmed.
          fonts_[tableFont_].face = QString::fromUtf8(fontName_).trimmed();
          fontName_.clear();
        } else {
          fontName_ += c;
        }
        return;
      case Destination::kColourTable:
        if (c == ';') {
          // ';' closes a colour entry. Channels not given stay 0, so an entry without red, green
          // or blue words is black.
          colours_.push_back(colour_);
          colour_ = QColor(0, 0, 0);
        }
        return;
      case Destination::kSkipped:
        return;
    }
  }

  // Bytes stay raw until here, so a UTF-8 sequence split across addByte calls decodes as one
  // character.
  void flushBytes() {
    pending_ += QString::fromUtf8(bytes_.data(), static_cast<qsizetype>(bytes_.size()));
    bytes_.clear();
  }

  // Writes the text read so far in the character format in force.
  void flush() {
    flushBytes();
    if (pending_.isEmpty()) {
      return;
    }
    QTextCharFormat format;
    const auto font = fonts_.find(state_.font);
    // A font number missing from the table leaves the family to the document's default.
    if (font != fonts_.end()) {
      format.setFontFamilies({font->second.face});
      format.setFontFixedPitch(font->second.fixedPitch);
      if (font->second.modern) {
        format.setFontStyleHint(QFont::TypeWriter);
      }
    }
    format.setFontPointSize(state_.halfPoints / 2.0);
    format.setFontWeight(state_.bold ? QFont::Bold : QFont::Normal);
    // Colour 0 of the table is the automatic colour.
    const bool listed = state_.colour > 0 && state_.colour < static_cast<int>(colours_.size());
    format.setForeground(listed ? colours_[state_.colour] : QColor(0, 0, 0));
    cursor_.insertText(pending_, format);
    pending_.clear();
  }

  std::string_view rtf_;
  std::size_t at_ = 0;
  QTextDocument& document_;
  QTextCursor cursor_;
  GroupState state_;
  std::vector<GroupState> stack_;
  QTextBlockFormat paragraph_;
  std::map<int, Font> fonts_;
  int tableFont_ = 0;
  std::string fontName_;
  std::vector<QColor> colours_;
  QColor colour_{0, 0, 0};
  std::string bytes_;
  QString pending_;
};

}  // namespace

bool readRichText(std::string_view rtf, QTextDocument& document) {
  return Reader(rtf, document).read();
}

}  // namespace zentralog
