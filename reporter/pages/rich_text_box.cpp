#include "reporter/pages/rich_text_box.h"

#include <QPalette>

#include "reporter/pages/rich_text_reader.h"

namespace zentralog {

RichTextBox::RichTextBox(QWidget* parent) : QTextEdit(parent) {
  setReadOnly(true);
  setLineWrapMode(QTextEdit::NoWrap);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  QPalette colours = palette();
  colours.setColor(QPalette::Base, Qt::white);
  setPalette(colours);
}

void RichTextBox::setRichText(std::string_view rtf) {
  // A document that does not read to its end still shows the part that was read.
  static_cast<void>(readRichText(rtf, *document()));
  moveCursor(QTextCursor::Start);
}

}  // namespace zentralog
