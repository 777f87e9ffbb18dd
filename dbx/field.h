// Access to one field of a dataset's current record.
#ifndef DBX_FIELD_H_
#define DBX_FIELD_H_

#include <QString>
#include <QVariant>

#include "dbx/field_def.h"

namespace dbx {

class TDataSet;

// A handle on field `index` of a dataset, reading and writing the current record. Cheap to
// copy; valid while the dataset lives and keeps its field list (until it is closed).
class TField {
 public:
  TField(TDataSet* dataSet, int index) : dataSet_(dataSet), index_(index) {}

  // Raises EDatabaseError when the dataset has no field at index().
  const TFieldDef& def() const;
  QString fieldName() const { return def().name; }
  int index() const { return index_; }
  TDataSet* dataSet() const { return dataSet_; }

  // Value of the current record; null (an invalid QVariant) for SQL NULL and when the dataset
  // has no current record.
  QVariant value() const;
  bool isNull() const { return value().isNull(); }
  // The value as text: "" for null, the decimal digits for an integer (with a leading '-'
  // when negative), text as stored (CHAR values keep their trailing blanks).
  QString asString() const;
  // The value as a 32-bit integer: 0 for null; text is parsed, raising EDatabaseError when
  // it is not a whole number ("'<text>' is not a valid integer value").
  qint32 asInteger() const;

  // Set the value in the current record; the dataset must be in edit or insert mode, else
  // EDatabaseError "<name>: Dataset not in edit or insert mode". A string field keeps the
  // first size characters of a longer value.
  void setValue(const QVariant& value);
  void setAsString(const QString& value) { setValue(value); }
  void setAsInteger(qint32 value) { setValue(value); }
  void clear() { setValue(QVariant()); }

 private:
  TDataSet* dataSet_;
  int index_;
};

}  // namespace dbx

#endif  // DBX_FIELD_H_
