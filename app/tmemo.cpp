#include "tmemo.h"

#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent) {
  connect(document(), &QTextDocument::contentsChange, this,
          [this](int position, int /*charsRemoved*/, int charsAdded) {
            dropExcess(position, charsAdded);
          });
}

void TMemo::setMaxLength(int maxLength) {
  maxLength_ = maxLength;
}

void TMemo::dropExcess(int position, int charsAdded) {
  if (maxLength_ <= 0 || charsAdded <= 0)
    return;
  // characterCount() counts the document's final paragraph separator as well.
  const int excess = document()->characterCount() - 1 - maxLength_;
  if (excess <= 0)
    return;
  // The reported span may count the closing paragraph separator, which no cursor can reach.
  const int end = std::min(position + charsAdded, document()->characterCount() - 1);
  QTextCursor cursor(document());
  cursor.setPosition(end - std::min(excess, charsAdded));
  cursor.setPosition(end, QTextCursor::KeepAnchor);
  cursor.removeSelectedText();
}
