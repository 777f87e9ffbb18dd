// A label that shows one field of a data source's current record.
#ifndef APP_TDBTEXT_H_
#define APP_TDBTEXT_H_

#include <QLabel>

namespace dbx {
class TDataSource;
class TFieldDataLink;
}  // namespace dbx

// Shows the field's text and follows the current record; empty when there is none.
class TDBText : public QLabel {
  Q_OBJECT

 public:
  explicit TDBText(QWidget* parent = nullptr);

  // Binds the label to `fieldName` of `source`'s dataset; call once.
  void setDataField(dbx::TDataSource& source, const QString& fieldName);

 private:
  dbx::TFieldDataLink* link_ = nullptr;
};

#endif  // APP_TDBTEXT_H_
