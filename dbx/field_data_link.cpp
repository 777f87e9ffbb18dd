// A data-bound control's view of one field.
#include "dbx/field_data_link.h"

#include "dbx/data_set.h"
#include "dbx/data_source.h"

namespace dbx {

TFieldDataLink::TFieldDataLink(TDataSource* source, const QString& fieldName, QObject* parent)
    : QObject(parent), source_(source), fieldName_(fieldName) {
  connect(source, &TDataSource::dataSetChanged, this, &TFieldDataLink::textChanged);
  connect(source, &TDataSource::currentRowChanged, this, &TFieldDataLink::textChanged);
  // A negative index stands for the whole record, so every link refreshes; otherwise only the link
  // bound to that field does.
  connect(source, &TDataSource::recordChanged, this, [this](int field) {
    if (field < 0 || field == fieldIndex())
      emit textChanged();
  });
}

int TFieldDataLink::fieldIndex() const {
  TDataSet* dataSet = source_ != nullptr ? source_->dataSet() : nullptr;
  // Looked up on each call, since the dataset may be replaced, closed or reopened with other
  // fields; -1 also once the source object is destroyed and the QPointer reads null.
  return dataSet != nullptr && dataSet->active() ? dataSet->fieldIndex(fieldName_) : -1;
}

QString TFieldDataLink::text() const {
  const int field = fieldIndex();
  return field < 0 ? QString() : source_->dataSet()->field(field).asString();
}

int TFieldDataLink::maxLength() const {
  const int field = fieldIndex();
  if (field < 0)
    return 0;
  const TFieldDef& def = source_->dataSet()->fieldDefs()[field];
  return def.type == FieldType::kString ? def.size : 0;
}

bool TFieldDataLink::canModify() const {
  // A recordCount() of -1 marks a dataset that keeps one record at a time, like the read-only
  // TSQLDataSet.
  return fieldIndex() >= 0 && source_->dataSet()->recordCount() != -1;
}

void TFieldDataLink::setText(const QString& text) {
  const int field = fieldIndex();
  if (field < 0)
    return;
  TDataSet* dataSet = source_->dataSet();
  // Only browse mode is switched; in edit or insert mode the text goes straight into the pending
  // record.
  if (dataSet->state() == DataSetState::kBrowse)
    dataSet->edit();
  dataSet->field(field).setAsString(text);
}

}  // namespace dbx
