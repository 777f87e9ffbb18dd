// Field access on a dataset's current record.
#include "dbx/field.h"

#include "dbx/data_set.h"
#include "dbx/database_error.h"

namespace dbx {

// Delegates to the dataset, which raises EDatabaseError for an index it has no field for; the
// reference returned lives in the dataset's field list.
const TFieldDef& TField::def() const {
  return dataSet_->fieldDef(index_);
}

QVariant TField::value() const {
  return dataSet_->fieldValue(index_);
}

QString TField::asString() const {
  const QVariant current = value();
  if (current.isNull())
    return QString();
  if (current.typeId() == QMetaType::Bool) {
    return current.toBool() ? QStringLiteral("True") : QStringLiteral("False");
  }
  return current.toString();
}

qint32 TField::asInteger() const {
  const QVariant current = value();
  if (current.isNull())
    return 0;
  bool ok = false;
  // Text is trimmed before parsing, so " 42 " gives 42; the range check below rejects numbers that
  // parse but do not fit 32 bits, such as "3000000000".
  const qlonglong number = current.typeId() == QMetaType::QString
                               ? current.toString().trimmed().toLongLong(&ok)
                               : current.toLongLong(&ok);
  if (!ok || number < INT32_MIN || number > INT32_MAX) {
    throw EDatabaseError(QStringLiteral("'%1' is not a valid integer value").arg(asString()));
  }
  return qint32(number);
}

void TField::setValue(const QVariant& value) {
  dataSet_->setFieldValue(index_, value);
}

}  // namespace dbx
