// State, fields and notifications shared by the datasets.
#include "dbx/data_set.h"

#include "dbx/database_error.h"

namespace dbx {

// The object name is the prefix of every error text raised by raiseError.
TDataSet::TDataSet(const QString& name, QObject* parent) : QObject(parent) {
  setObjectName(name);
}

TDataSet::~TDataSet() {
  // Iterates a copy, so an observer may remove itself while handling kDestroyed.
  const QList<DataSetObserver*> observers = observers_;
  for (DataSetObserver* observer : observers) {
    observer->dataSetEvent(*this, DataEventKind::kDestroyed, -1);
  }
}

void TDataSet::open() {
  if (active())
    return;
  // If doOpen raises, the state stays inactive and observers still get kDataSetChange.
  changeDataSet([this] {
    doOpen();
    setState(DataSetState::kBrowse);
  });
}

void TDataSet::close() {
  if (!active())
    return;
  changeDataSet([this] {
    doClose();
    // Both flags are set so eof() reads true while inactive.
    setCursorFlags(true, true);
    // Drops the described fields; with no persistent fields the list becomes empty.
    fieldDefs_ = persistentFields_;
    setState(DataSetState::kInactive);
  });
}

int TDataSet::fieldIndex(const QString& name) const {
  for (int i = 0; i < fieldDefs_.size(); ++i) {
    // Linear search; the first case-insensitive match wins.
    if (fieldDefs_[i].name.compare(name, Qt::CaseInsensitive) == 0)
      return i;
  }
  return -1;
}

const TFieldDef& TDataSet::fieldDef(int index) const {
  checkFieldIndex(index);
  return fieldDefs_[index];
}

TField TDataSet::fieldByName(const QString& fieldName) {
  const int index = fieldIndex(fieldName);
  if (index < 0)
    raiseError(QStringLiteral("Field '%1' not found").arg(fieldName));
  return TField(this, index);
}

// For example, persistent [ID, Name] against described [name, id, extra] gives [1, 0], and the
// persistent definitions, with their types and sizes, become the fields.
QList<int> TDataSet::bindFields(const QList<TFieldDef>& described) {
  QList<int> columns;
  if (persistentFields_.isEmpty()) {
    fieldDefs_ = described;
    for (int i = 0; i < described.size(); ++i)
      columns.append(i);
    return columns;
  }
  for (const TFieldDef& field : persistentFields_) {
    int column = -1;
    for (int i = 0; i < described.size() && column < 0; ++i) {
      if (described[i].name.compare(field.name, Qt::CaseInsensitive) == 0)
        column = i;
    }
    if (column < 0)
      raiseError(QStringLiteral("Field '%1' not found").arg(field.name));
    columns.append(column);
  }
  fieldDefs_ = persistentFields_;
  return columns;
}

bool TDataSet::columnsInOrder(const QList<int>& columns, qsizetype described) {
  // A row with extra columns is not a record as it is: [0, 1] against 3 described columns is
  // false.
  if (columns.size() != described)
    return false;
  for (int i = 0; i < columns.size(); ++i) {
    if (columns[i] != i)
      return false;
  }
  return true;
}

// The defaults below make a dataset read-only until a subclass overrides them.
void TDataSet::setFieldValue(int /*column*/, const QVariant& /*value*/) {
  raiseError(QStringLiteral("Cannot modify a read-only dataset"));
}

QVariant TDataSet::recordValue(int /*row*/, int /*column*/) const {
  return QVariant();
}

void TDataSet::insert() {
  raiseError(QStringLiteral("Cannot modify a read-only dataset"));
}
void TDataSet::edit() {
  raiseError(QStringLiteral("Cannot modify a read-only dataset"));
}
void TDataSet::post() {
  raiseNotEditing();
}
void TDataSet::cancel() {}
void TDataSet::deleteRecord() {
  raiseError(QStringLiteral("Cannot modify a read-only dataset"));
}
void TDataSet::moveTo(int /*row*/) {
  raiseError(QStringLiteral("Operation not allowed on a unidirectional dataset"));
}

void TDataSet::setPersistentFields(const QList<TFieldDef>& fields) {
  if (active())
    raiseError(QStringLiteral("Cannot perform this operation on an open dataset"));
  persistentFields_ = fields;
  // Also set as the current fields, so they can be looked up before open().
  fieldDefs_ = fields;
}

void TDataSet::addObserver(DataSetObserver* observer) {
  // Ignores duplicates, so each observer gets each event once.
  if (!observers_.contains(observer))
    observers_.append(observer);
}

void TDataSet::removeObserver(DataSetObserver* observer) {
  observers_.removeAll(observer);
}

void TDataSet::raiseError(const QString& text) const {
  throw EDatabaseError(name() + QStringLiteral(": ") + text);
}

void TDataSet::raiseNotEditing() const {
  raiseError(QStringLiteral("Dataset not in edit or insert mode"));
}

void TDataSet::checkFieldIndex(int column) const {
  if (column < 0 || column >= fieldCount())
    raiseError(QStringLiteral("Field index %1 out of range").arg(column));
}

void TDataSet::setState(DataSetState state) {
  // kStateChange is sent only on an actual change.
  if (state_ == state)
    return;
  state_ = state;
  notify(DataEventKind::kStateChange);
}

void TDataSet::setCursorFlags(bool bof, bool eof) {
  bof_ = bof;
  eof_ = eof;
}

void TDataSet::changeDataSet(const std::function<void()>& change) {
  notify(DataEventKind::kBeforeDataSetChange);
  try {
    // Observers always receive kBeforeDataSetChange and kDataSetChange as a pair; the rethrow
    // passes the original exception on.
    change();
  } catch (...) {
    notify(DataEventKind::kDataSetChange);
    throw;
  }
  notify(DataEventKind::kDataSetChange);
}

void TDataSet::notify(DataEventKind kind, int info) {
  // Dispatch runs over a copy, so observers may add or remove observers while handling an event;
  // one added now misses this event.
  const QList<DataSetObserver*> observers = observers_;
  for (DataSetObserver* observer : observers)
    observer->dataSetEvent(*this, kind, info);
}

}  // namespace dbx
