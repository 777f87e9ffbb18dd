// Link between one field of a data source's current record and an edit control.
#ifndef DBX_FIELD_DATA_LINK_H_
#define DBX_FIELD_DATA_LINK_H_

#include <QObject>
#include <QPointer>
#include <QString>

namespace dbx {

class TDataSource;

// What a data-bound box needs: the field's text in the current record, a way to change it
// (which puts the dataset into edit mode first when it is browsing), and a signal when the
// shown text may have changed (other record, other value, dataset opened or closed).
class TFieldDataLink : public QObject {
  Q_OBJECT

 public:
  TFieldDataLink(TDataSource* source, const QString& fieldName, QObject* parent = nullptr);

  QString fieldName() const { return fieldName_; }
  // Text of the field in the current record; "" when the dataset is closed or empty.
  QString text() const;
  // Field size in characters (0 when unknown or not a string field).
  int maxLength() const;
  // True when the dataset is open, keeps its records (so it can be edited) and has the field.
  bool canModify() const;
  // Stores text in the current record, entering edit mode when browsing; raises
  // EDatabaseError from the dataset when that is not possible.
  void setText(const QString& text);

 signals:
  void textChanged();

 private:
  int fieldIndex() const;

  QPointer<TDataSource> source_;
  QString fieldName_;
};

}  // namespace dbx

#endif  // DBX_FIELD_DATA_LINK_H_
