// The editable drop-down lists of test names.
#ifndef APP_TEST_LIST_BOX_H_
#define APP_TEST_LIST_BOX_H_

#include <QRect>

QT_BEGIN_NAMESPACE
class QComboBox;
class QWidget;
QT_END_NAMESPACE

// A new editable list of test names, child of `parent`, in "Arial" bold navy. What the user
// types stays as typed: no completion, and Enter adds no entry.
QComboBox* newTestListBox(QWidget& parent, const char* name, const QRect& geometry);

#endif  // APP_TEST_LIST_BOX_H_
