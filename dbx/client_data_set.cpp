// The cached dataset and its change log.
#include "dbx/client_data_set.h"

#include <algorithm>

#include "dbx/data_set_provider.h"
#include "dbx/database_error.h"

namespace dbx {
namespace {

// The first `characters` characters of text, counting a surrogate pair as one character.
QString leftCharacters(const QString& text, int characters) {
  // Walks UTF-16 units, taking two for a high surrogate that has a following unit. For "a😀b" (4
  // units) and 2 characters: 'a' gives 1, the surrogate pair gives 3, so left(3) is "a😀". A lone
  // high surrogate at the end counts as one unit.
  qsizetype units = 0;
  for (int seen = 0; units < text.size() && seen < characters; ++seen) {
    units += text.at(units).isHighSurrogate() && units + 1 < text.size() ? 2 : 1;
  }
  return text.left(units);
}

}  // namespace

TClientDataSet::TClientDataSet(const QString& name, QObject* parent) : TDataSet(name, parent) {}

TClientDataSet::~TClientDataSet() = default;

void TClientDataSet::doOpen() {
  load();
  // Starts on the first record, or on none (-1) when the provider returned nothing.
  current_ = records_.isEmpty() ? -1 : 0;
  updateCursorFlags();
}

void TClientDataSet::doClose() {
  records_.clear();
  deleted_.clear();
  beforeEdit_.clear();
  current_ = -1;
}

void TClientDataSet::load() {
  if (provider_ == nullptr)
    raiseError(QStringLiteral("Missing data provider or data packet"));
  TDataSetProvider::Packet packet = provider_->getRecords();
  const QList<int> columns = bindFields(packet.fields);
  // When the described row already is a record, it is moved in whole; otherwise each field's
  // column is picked, and a short row yields null values.
  const bool inOrder = columnsInOrder(columns, packet.fields.size());
  QList<Record> records;
  records.reserve(packet.records.size());
  for (QList<QVariant>& values : packet.records) {
    Record& record = records.emplaceBack();
    if (inOrder) {
      record.values = std::move(values);
    } else {
      for (int column : columns)
        record.values.append(values.value(column));
    }
    // The fetched values are kept as the baseline that cancelUpdates restores and applyUpdates
    // sends as the delta's original.
    record.original = record.values;
  }
  records_ = std::move(records);
  deleted_.clear();
}

void TClientDataSet::updateCursorFlags() {
  const bool empty = records_.isEmpty();
  // bof is true on the first record or when empty; eof only when empty. For example, current_ 2 in
  // 5 records gives false, false.
  setCursorFlags(empty || current_ <= 0, empty);
}

TClientDataSet::Record& TClientDataSet::currentRecord() {
  if (current_ < 0)
    raiseError(QStringLiteral("Cannot perform this operation on an empty dataset"));
  return records_[current_];
}

void TClientDataSet::checkBrowseMode() {
  if (!active())
    raiseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
  // A failing post, such as a missing required field, raises here, so the move or operation that
  // called this is abandoned.
  if (state() == DataSetState::kEdit || state() == DataSetState::kInsert)
    post();
}

void TClientDataSet::first() {
  moveTo(0);
}

void TClientDataSet::last() {
  moveTo(recordCount() - 1);
}

void TClientDataSet::next() {
  // At the last record, or on an empty list, the cursor stays where it is and only eof is set,
  // after any pending edit is posted.
  if (current_ + 1 >= recordCount()) {
    checkBrowseMode();
    setCursorFlags(false, true);
    return;
  }
  moveTo(current_ + 1);
}

void TClientDataSet::moveTo(int row) {
  checkBrowseMode();
  // Out-of-range rows are ignored, but a pending edit has already been posted. last() on an empty
  // list ends here with row -1.
  if (row < 0 || row >= recordCount())
    return;
  const bool moved = row != current_;
  current_ = row;
  setCursorFlags(row == 0, false);
  if (moved)
    notify(DataEventKind::kScroll, row);
}

QVariant TClientDataSet::fieldValue(int column) const {
  // The index is checked even when there is no current record.
  checkFieldIndex(column);
  return current_ < 0 ? QVariant() : records_[current_].values.value(column);
}

QVariant TClientDataSet::recordValue(int row, int column) const {
  if (row < 0 || row >= records_.size())
    return QVariant();
  return records_[row].values.value(column);
}

void TClientDataSet::setFieldValue(int column, const QVariant& value) {
  if (state() != DataSetState::kEdit && state() != DataSetState::kInsert)
    raiseNotEditing();
  const TFieldDef& def = fieldDef(column);
  QVariant stored = value;
  if (!value.isNull()) {
    switch (def.type) {
      case FieldType::kString:
        // A size of 0 or less means no limit.
        stored = def.size > 0 ? leftCharacters(value.toString(), def.size) : value.toString();
        break;
      case FieldType::kInteger: {
        bool ok = false;
        // Strings are trimmed before parsing, so " 42 " stores 42 and "4x" raises.
        const int number = value.typeId() == QMetaType::QString
                               ? value.toString().trimmed().toInt(&ok)
                               : value.toInt(&ok);
        if (!ok) {
          raiseError(QStringLiteral("'%1' is not a valid integer value for field '%2'")
                         .arg(value.toString(), def.name));
        }
        stored = number;
        break;
      }
      default:
        break;
    }
  }
  // fieldDef has already checked the column.
  currentRecord().values[column] = stored;
  notify(DataEventKind::kRecordChange, column);
}

void TClientDataSet::insert() {
  checkBrowseMode();
  // The handler runs before anything changes, so an exception from it leaves the list untouched.
  fire(beforeInsert());
  // The new record goes before the current one, or at 0 on an empty list (current_ -1).
  const int row = std::max(current_, 0);
  Record record;
  record.values.resize(fieldCount());
  // Sent before the insertion, so observers still see the old list.
  notify(DataEventKind::kBeforeRecordInserted, row);
  records_.insert(row, std::move(record));
  current_ = row;
  updateCursorFlags();
  notify(DataEventKind::kRecordInserted, row);
  notify(DataEventKind::kScroll, row);
  setState(DataSetState::kInsert);
  fire(afterInsert());
}

void TClientDataSet::edit() {
  if (state() == DataSetState::kEdit || state() == DataSetState::kInsert)
    return;
  if (!active())
    raiseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
  if (records_.isEmpty()) {
    insert();
    return;
  }
  // Snapshot used by cancel to restore and by post to detect a change.
  beforeEdit_ = currentRecord().values;
  setState(DataSetState::kEdit);
}

void TClientDataSet::post() {
  if (state() != DataSetState::kEdit && state() != DataSetState::kInsert)
    raiseNotEditing();
  Record& record = currentRecord();
  for (int i = 0; i < fieldCount(); ++i) {
    // Raising here leaves the dataset in edit or insert mode with the values kept.
    if (fieldDefs()[i].required && record.values[i].isNull()) {
      raiseError(QStringLiteral("Field '%1' must have a value").arg(fieldDefs()[i].name));
    }
  }
  if (state() == DataSetState::kInsert) {
    record.status = UpdateStatus::kInserted;
    record.logOrder = nextLogOrder_++;
  } else if (record.values != beforeEdit_ && record.status == UpdateStatus::kUnmodified) {
    record.status = UpdateStatus::kModified;
    record.logOrder = nextLogOrder_++;
  }
  beforeEdit_.clear();
  setState(DataSetState::kBrowse);
  notify(DataEventKind::kRecordChange, -1);
  fire(afterPost());
}

void TClientDataSet::cancel() {
  if (state() == DataSetState::kInsert) {
    const int row = current_;
    notify(DataEventKind::kBeforeRecordRemoved, row);
    records_.removeAt(row);
    // min() moves the cursor up when the removed record was last; removing the only record gives
    // -1.
    current_ = std::min(row, recordCount() - 1);
    updateCursorFlags();
    setState(DataSetState::kBrowse);
    notify(DataEventKind::kRecordRemoved, row);
    notify(DataEventKind::kScroll, current_);
    return;
  }
  if (state() == DataSetState::kEdit) {
    currentRecord().values = beforeEdit_;
    beforeEdit_.clear();
    setState(DataSetState::kBrowse);
    notify(DataEventKind::kRecordChange, -1);
  }
}

void TClientDataSet::deleteRecord() {
  if (state() == DataSetState::kInsert) {
    cancel();
    return;
  }
  checkBrowseMode();
  // Copied before removal because the record is logged in deleted_ below.
  Record record = currentRecord();
  const int row = current_;
  notify(DataEventKind::kBeforeRecordRemoved, row);
  records_.removeAt(row);
  // A record inserted since the last apply never reached the provider, so it is dropped without
  // logging. A modified one keeps its fetched original for the delete delta.
  if (record.status != UpdateStatus::kInserted) {
    record.status = UpdateStatus::kDeleted;
    record.logOrder = nextLogOrder_++;
    deleted_.append(std::move(record));
  }
  current_ = std::min(row, recordCount() - 1);
  updateCursorFlags();
  notify(DataEventKind::kRecordRemoved, row);
  notify(DataEventKind::kScroll, current_);
  fire(afterDelete());
}

int TClientDataSet::changeCount() const {
  const auto pending = std::count_if(records_.begin(), records_.end(), [](const Record& r) {
    return r.status != UpdateStatus::kUnmodified;
  });
  return int(pending + deleted_.size());
}

int TClientDataSet::applyUpdates(int maxErrors) {
  // Posts a pending edit so it is part of this apply.
  checkBrowseMode();
  // Pending records in the order their changes were made.
  QList<Record*> pending;
  // These pointers into records_ and deleted_ stay valid because neither list changes until the
  // removeIf after the results loop.
  for (Record& record : records_) {
    if (record.status != UpdateStatus::kUnmodified)
      pending.append(&record);
  }
  for (Record& record : deleted_)
    pending.append(&record);
  if (pending.isEmpty())
    return 0;
  // Each logOrder is taken from nextLogOrder_ once, so the order is total. For example: modify A
  // (1), delete B (2), insert C (3) are sent as modify, delete, insert.
  std::sort(pending.begin(), pending.end(),
            [](const Record* a, const Record* b) { return a->logOrder < b->logOrder; });

  QList<TDataSetProvider::Delta> deltas;
  for (const Record* record : pending) {
    TDataSetProvider::Delta delta;
    delta.kind = record->status == UpdateStatus::kInserted  ? TDataSetProvider::UpdateKind::kInsert
                 : record->status == UpdateStatus::kDeleted ? TDataSetProvider::UpdateKind::kDelete
                                                            : TDataSetProvider::UpdateKind::kModify;
    delta.original = record->original;
    delta.current = record->values;
    deltas.append(std::move(delta));
  }
  // Checked only after the log is known to be non-empty, so an empty log returns 0 even without a
  // provider.
  if (provider_ == nullptr)
    raiseError(QStringLiteral("Missing data provider or data packet"));
  const TDataSetProvider::ApplyResult result =
      provider_->applyUpdates(fieldDefs(), deltas, maxErrors);

  for (int i = 0; i < pending.size(); ++i) {
    Record* record = pending[i];
    // Errors are matched by delta position; a missing entry gives an empty text, meaning success.
    record->error = result.errors.value(i);
    // After a rollback every change stays pending, with any error text set.
    if (result.rolledBack || !record->error.isEmpty())
      continue;
    record->status = UpdateStatus::kUnmodified;
    record->original = record->values;
  }
  // Removes the deleted records that were written, now marked unmodified.
  deleted_.removeIf([](const Record& r) { return r.status != UpdateStatus::kDeleted; });
  // A deleted record written to the database was marked unmodified above and is now gone.
  return result.errorCount;
}

void TClientDataSet::cancelUpdates() {
  // Drops a pending edit or new record first; when nothing is logged the method ends without
  // dataset-change events.
  cancel();
  if (changeCount() == 0)
    return;
  changeDataSet([this] {
    records_.removeIf([](const Record& r) { return r.status == UpdateStatus::kInserted; });
    // Restored deletions go to the end of the list.
    records_.append(deleted_);
    deleted_.clear();
    for (Record& record : records_) {
      record.values = record.original;
      record.status = UpdateStatus::kUnmodified;
      record.error.clear();
    }
    // Keeps the 0-based index when possible: index 4 in a list now 3 long gives 2.
    current_ = records_.isEmpty() ? -1 : std::clamp(current_, 0, recordCount() - 1);
    updateCursorFlags();
  });
}

void TClientDataSet::refresh() {
  checkBrowseMode();
  if (changeCount() > 0)
    raiseError(QStringLiteral("Must apply updates before refreshing data"));
  // 1-based, 0 when there was no current record.
  const int position = recNo();
  changeDataSet([this, position] {
    load();
    // The position is clamped to the new count: recNo 5 with 3 records reloaded gives index 2;
    // recNo 0 with records now present gives index 0.
    current_ = records_.isEmpty() ? -1 : std::clamp(position, 1, recordCount()) - 1;
    updateCursorFlags();
  });
}

UpdateStatus TClientDataSet::updateStatus() const {
  return current_ < 0 ? UpdateStatus::kUnmodified : records_[current_].status;
}

QString TClientDataSet::updateErrorText() const {
  return current_ < 0 ? QString() : records_[current_].error;
}

}  // namespace dbx
