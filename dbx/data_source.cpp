// Dataset notifications as Qt signals.
#include "dbx/data_source.h"

namespace dbx {

TDataSource::TDataSource(const QString& name, QObject* parent) : QObject(parent) {
  setObjectName(name);
}

TDataSource::~TDataSource() {
  // The source stops observing before it goes away, so the dataset does not notify it after
  // destruction.
  if (dataSet_ != nullptr)
    dataSet_->removeObserver(this);
}

void TDataSource::setDataSet(TDataSet* dataSet) {
  if (dataSet_ == dataSet)
    return;
  // A change of dataset is framed like a reset: about-to-change before the switch and changed
  // after, even when the new dataset is null.
  emit dataSetAboutToChange();
  if (dataSet_ != nullptr)
    dataSet_->removeObserver(this);
  dataSet_ = dataSet;
  if (dataSet_ != nullptr)
    dataSet_->addObserver(this);
  emit dataSetChanged();
}

void TDataSource::dataSetEvent(TDataSet& dataSet, DataEventKind kind, int info) {
  switch (kind) {
    case DataEventKind::kBeforeDataSetChange:
      emit dataSetAboutToChange();
      break;
    case DataEventKind::kBeforeRecordInserted:
      emit rowAboutToBeInserted(info);
      break;
    case DataEventKind::kBeforeRecordRemoved:
      emit rowAboutToBeRemoved(info);
      break;
    case DataEventKind::kDataSetChange:
      emit dataSetChanged();
      break;
    case DataEventKind::kRecordChange:
      emit recordChanged(info);
      break;
    case DataEventKind::kScroll:
      emit currentRowChanged(info);
      break;
    case DataEventKind::kStateChange:
      emit stateChanged();
      break;
    case DataEventKind::kRecordInserted:
      emit rowInserted(info);
      break;
    case DataEventKind::kRecordRemoved:
      emit rowRemoved(info);
      break;
    // The source detaches and clears its pointer between the pair of signals, so listeners find no
    // dataset when dataSetChanged arrives.
    case DataEventKind::kDestroyed:
      emit dataSetAboutToChange();
      dataSet.removeObserver(this);
      dataSet_ = nullptr;
      emit dataSetChanged();
      break;
  }
}

}  // namespace dbx
