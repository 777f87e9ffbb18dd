/*
 * A read-only label bound to one field: it shows the link's text when bound and again on every
 * change the link reports.
 */
#include "tdbtext.h"

#include "dbx/field_data_link.h"

TDBText::TDBText(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
}

void TDBText::setDataField(dbx::TDataSource& source, const QString& fieldName) {
  link_ = new dbx::TFieldDataLink(&source, fieldName, this);
  connect(link_, &dbx::TFieldDataLink::textChanged, this, [this] { setText(link_->text()); });
  setText(link_->text());
}
