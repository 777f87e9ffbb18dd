// Common interface of the datasets: state, cursor, fields, events and observers.
#ifndef DBX_DATA_SET_H_
#define DBX_DATA_SET_H_

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>

#include "dbx/data_set_observer.h"
#include "dbx/field.h"
#include "dbx/field_def.h"

namespace dbx {

enum class DataSetState { kInactive, kBrowse, kEdit, kInsert };

class TDataSet;
// Handler of a dataset event; runs synchronously inside the call that fires it, and an
// exception it throws leaves that call.
using DataSetNotifyEvent = std::function<void(TDataSet& dataSet)>;

// Base of TSQLDataSet and TClientDataSet. The object name is the component name
// ("Especificacoes") that prefixes the dataset's error texts. Errors are raised as
// EDatabaseError (database failures as ESQLDatabaseError). Main thread only.
class TDataSet : public QObject {
  Q_OBJECT

 public:
  explicit TDataSet(const QString& name, QObject* parent = nullptr);
  ~TDataSet() override;

  QString name() const { return objectName(); }

  void open();
  void close();
  bool active() const { return state_ != DataSetState::kInactive; }
  DataSetState state() const { return state_; }

  // Fields of the open dataset (or the persistent ones set before opening).
  const QList<TFieldDef>& fieldDefs() const { return fieldDefs_; }
  int fieldCount() const { return int(fieldDefs_.size()); }
  // Definition of field `index`; raises "<name>: Field index <index> out of range".
  const TFieldDef& fieldDef(int index) const;
  // Index of a field by name (case-insensitive), -1 when there is none.
  int fieldIndex(const QString& name) const;
  // Raises EDatabaseError "<name>: Field '<field>' not found" for an unknown name.
  TField fieldByName(const QString& fieldName);
  TField field(int index) { return TField(this, index); }

  // Cursor. eof() is true when the dataset is inactive, empty, or a move went past the end.
  bool eof() const { return eof_; }
  bool bof() const { return bof_; }
  virtual void first() = 0;
  virtual void next() = 0;
  // 1-based position of the current record; 0 when there is none.
  virtual int recNo() const = 0;
  // Records held; -1 when the dataset does not keep its records (a unidirectional cursor).
  virtual int recordCount() const = 0;

  // Value of field `column` of the current record; null when there is no current record.
  virtual QVariant fieldValue(int column) const = 0;
  // Sets a field of the current record; raises for read-only datasets and outside edit or
  // insert mode. String values are cut to the field's size in characters.
  virtual void setFieldValue(int column, const QVariant& value);
  // Value of field `column` of the 0-based record `row` (for views over the whole dataset);
  // null when the dataset does not keep that record.
  virtual QVariant recordValue(int row, int column) const;

  // Editing; a read-only dataset raises EDatabaseError.
  virtual void insert();
  virtual void edit();
  virtual void post();
  virtual void cancel();
  virtual void deleteRecord();
  // Moves to the 0-based row (cached datasets only), posting a pending edit first.
  virtual void moveTo(int row);

  // Persistent field definitions used instead of the described columns (matched by name);
  // set while closed.
  void setPersistentFields(const QList<TFieldDef>& fields);

  void setBeforeInsert(DataSetNotifyEvent handler) { beforeInsert_ = std::move(handler); }
  void setAfterInsert(DataSetNotifyEvent handler) { afterInsert_ = std::move(handler); }
  void setAfterPost(DataSetNotifyEvent handler) { afterPost_ = std::move(handler); }
  void setAfterDelete(DataSetNotifyEvent handler) { afterDelete_ = std::move(handler); }

  void addObserver(DataSetObserver* observer);
  void removeObserver(DataSetObserver* observer);

 protected:
  // Opens the underlying data and sets fieldDefs, eof and bof; raises on failure.
  virtual void doOpen() = 0;
  virtual void doClose() = 0;

  // The error "<name>: <text>".
  [[noreturn]] void raiseError(const QString& text) const;
  void raiseNotEditing() const;
  // Raises "<name>: Field index <column> out of range" unless the dataset has field column.
  void checkFieldIndex(int column) const;
  void setState(DataSetState state);
  void setCursorFlags(bool bof, bool eof);
  // Makes the fields those of described, or the persistent fields when there are any, and
  // returns for each field the index of its column in described. Raises "<name>: Field 'X'
  // not found" for a persistent field the result does not have.
  QList<int> bindFields(const QList<TFieldDef>& described);
  // True when columns (from bindFields) takes every one of `described` columns in their
  // order: a described row is then a record as it is.
  static bool columnsInOrder(const QList<int>& columns, qsizetype described);
  void notify(DataEventKind kind, int info = -1);
  // Runs change between kBeforeDataSetChange and kDataSetChange, also when it throws.
  void changeDataSet(const std::function<void()>& change);
  void fire(const DataSetNotifyEvent& handler) {
    if (handler)
      handler(*this);
  }
  const DataSetNotifyEvent& beforeInsert() const { return beforeInsert_; }
  const DataSetNotifyEvent& afterInsert() const { return afterInsert_; }
  const DataSetNotifyEvent& afterPost() const { return afterPost_; }
  const DataSetNotifyEvent& afterDelete() const { return afterDelete_; }

 private:
  DataSetState state_ = DataSetState::kInactive;
  bool eof_ = true;
  bool bof_ = true;
  QList<TFieldDef> fieldDefs_;
  QList<TFieldDef> persistentFields_;
  QList<DataSetObserver*> observers_;
  DataSetNotifyEvent beforeInsert_;
  DataSetNotifyEvent afterInsert_;
  DataSetNotifyEvent afterPost_;
  DataSetNotifyEvent afterDelete_;
};

}  // namespace dbx

#endif  // DBX_DATA_SET_H_
