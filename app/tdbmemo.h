// A multi-line box that edits one field of a data source's current record.
#ifndef APP_TDBMEMO_H_
#define APP_TDBMEMO_H_

#include "tmemo.h"

namespace dbx {
class TDataSource;
class TFieldDataLink;
}  // namespace dbx

// Shows the field of the current record and follows it (other record, re-read, closed
// dataset). Typing stores the text in the record, putting the dataset into editing when it
// is browsing; an error doing so goes to the application's central exception handler.
class TDBMemo : public TMemo {
  Q_OBJECT

 public:
  explicit TDBMemo(QWidget* parent = nullptr);

  // Binds the box to `fieldName` of `source`'s dataset; call once.
  void setDataField(dbx::TDataSource& source, const QString& fieldName);

 private:
  void showField();
  void storeText();

  dbx::TFieldDataLink* link_ = nullptr;
  bool showing_ = false;
};

#endif  // APP_TDBMEMO_H_
