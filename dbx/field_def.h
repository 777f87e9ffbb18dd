// Definition of one field of a dataset.
#ifndef DBX_FIELD_DEF_H_
#define DBX_FIELD_DEF_H_

#include <QString>

namespace dbx {

enum class FieldType { kInteger, kFloat, kString, kBoolean, kBytes };

// Name, type and limits of a field. size counts characters for kString (a longer value
// assigned to the field keeps its first size characters) and is 0 for the other types.
struct TFieldDef {
  QString name;
  FieldType type = FieldType::kString;
  int size = 0;
  bool required = false;

  friend bool operator==(const TFieldDef&, const TFieldDef&) = default;
};

}  // namespace dbx

#endif  // DBX_FIELD_DEF_H_
