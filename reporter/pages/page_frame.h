// One report page: its header line over its content (a rich-text box or a list). Reports
// every keystroke, click, double click and wheel turn in it, for the dialog's auto close.
#ifndef REPORTER_PAGES_PAGE_FRAME_H_
#define REPORTER_PAGES_PAGE_FRAME_H_

#include <QWidget>

QT_BEGIN_NAMESPACE
class QLabel;
QT_END_NAMESPACE

namespace zentralog {

class PageFrame final : public QWidget {
  Q_OBJECT

 public:
  // `content` becomes the page's child. With `dialogBackground` the page and its header
  // take the custom caption's dialog colour.
  PageFrame(const QString& header, QWidget* content, bool dialogBackground,
            QWidget* parent = nullptr);

  QLabel& header() const { return *header_; }
  QWidget& content() const { return *content_; }

 signals:
  void userInput();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLabel* header_;
  QWidget* content_;
};

}  // namespace zentralog

#endif  // REPORTER_PAGES_PAGE_FRAME_H_
