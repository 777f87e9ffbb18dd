// Receiver of a dataset's change notifications.
#ifndef DBX_DATA_SET_OBSERVER_H_
#define DBX_DATA_SET_OBSERVER_H_

namespace dbx {

class TDataSet;

enum class DataEventKind {
  kBeforeDataSetChange,   // about to open, close or re-fetch
  kDataSetChange,         // opened, closed or re-fetched (or failed to): everything may differ
  kBeforeRecordInserted,  // a record is about to appear at 0-based row info
  kBeforeRecordRemoved,   // the record at 0-based row info is about to go away
  kRecordChange,          // a field of the current record changed; info = field index, -1 for all
  kScroll,                // the current record moved; info = the new 0-based row, -1 for none
  kStateChange,           // browse/edit/insert/inactive changed
  kRecordInserted,        // a record appeared at 0-based row info
  kRecordRemoved,         // the record at 0-based row info went away
  kDestroyed              // the dataset is being destroyed
};

// Observers are called synchronously on the dataset's thread, after the change (or, for the
// kBefore... kinds, right before it; every kBefore... is followed by its change); they must
// not throw.
class DataSetObserver {
 public:
  virtual void dataSetEvent(TDataSet& dataSet, DataEventKind kind, int info) = 0;

 protected:
  ~DataSetObserver() = default;
};

}  // namespace dbx

#endif  // DBX_DATA_SET_OBSERVER_H_
