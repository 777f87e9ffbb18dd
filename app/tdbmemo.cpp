/*
 * Binds the memo's text to one field in both directions. The field link's `textChanged` rewrites
 * the box through `showField`, and the box's own `textChanged` writes back through `storeText`.
 * The `showing_` flag keeps a rewrite from being stored again as an edit.
 */
#include "tdbmemo.h"

#include "dbx/field_data_link.h"
#include "slot_guard.h"

TDBMemo::TDBMemo(QWidget* parent) : TMemo(parent) {
  connect(this, &QPlainTextEdit::textChanged, this, guardedSlot(this, &TDBMemo::storeText));
}

void TDBMemo::setDataField(dbx::TDataSource& source, const QString& fieldName) {
  link_ = new dbx::TFieldDataLink(&source, fieldName, this);
  connect(link_, &dbx::TFieldDataLink::textChanged, this, &TDBMemo::showField);
  showField();
}

void TDBMemo::showField() {
  const QString value = link_->text();
  // Rewriting an equal text would move the cursor while the user types.
  if (value == text())
    return;
  showing_ = true;
  setText(value);
  showing_ = false;
}

void TDBMemo::storeText() {
  // Text typed before setDataField has no field to go to and is ignored.
  if (showing_ || link_ == nullptr)
    return;
  const QString value = text();
  if (value == link_->text())
    return;
  link_->setText(value);
}
