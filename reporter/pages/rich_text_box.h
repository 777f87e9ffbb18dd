// The read-only box of a rich-text page: white, unwrapped, scrolling both ways, showing a
// document read by readRichText.
#ifndef REPORTER_PAGES_RICH_TEXT_BOX_H_
#define REPORTER_PAGES_RICH_TEXT_BOX_H_

#include <QTextEdit>
#include <string_view>

namespace zentralog {

class RichTextBox final : public QTextEdit {
  Q_OBJECT

 public:
  explicit RichTextBox(QWidget* parent = nullptr);

  // Shows `rtf`; a text that is not a complete document shows what could be read of it.
  void setRichText(std::string_view rtf);
};

}  // namespace zentralog

#endif  // REPORTER_PAGES_RICH_TEXT_BOX_H_
