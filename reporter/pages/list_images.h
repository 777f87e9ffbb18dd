// The pictures of the list pages: 16 × 16 icons for libraries, runtime packages, program
// files and source locations, taken from the desktop's icon theme when it has them and
// drawn here otherwise, and the 13 × 13 expand and collapse signs.
#ifndef REPORTER_PAGES_LIST_IMAGES_H_
#define REPORTER_PAGES_LIST_IMAGES_H_

#include <QPixmap>
#include <array>

#include "reporter/pages/report_pages_data.h"

namespace zentralog {

inline constexpr int kListIconSize = 16;
inline constexpr int kSignSize = 13;

class ListImages final {
 public:
  // `useTheme` off draws every icon here, whatever the desktop offers.
  explicit ListImages(bool useTheme = true);

  // A null pixmap for ListIcon::kNone.
  const QPixmap& icon(ListIcon icon) const;
  const QPixmap& sign(bool expanded) const { return expanded ? minus_ : plus_; }

 private:
  std::array<QPixmap, 4> icons_;
  QPixmap plus_;
  QPixmap minus_;
  QPixmap none_;
};

}  // namespace zentralog

#endif  // REPORTER_PAGES_LIST_IMAGES_H_
