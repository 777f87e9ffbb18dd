#include "test_list_box.h"

#include <QComboBox>

#include "design_controls.h"

QComboBox* newTestListBox(QWidget& parent, const char* name, const QRect& geometry) {
  auto* result = design::control<QComboBox>(
      parent, name, geometry, design::font(QStringLiteral("Arial"), 16, design::Weight::kBold),
      design::kNavy);
  result->setEditable(true);
  result->setInsertPolicy(QComboBox::NoInsert);
  result->setCompleter(nullptr);
  result->setMaxVisibleItems(20);
  return result;
}
