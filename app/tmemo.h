// A multi-line text box that can refuse text beyond a number of characters.
#ifndef APP_TMEMO_H_
#define APP_TMEMO_H_

#include <QPlainTextEdit>

// With a maximum length set, typing beyond it is refused and pasted or program-set text is
// cut to fit: the characters of an insertion that do not fit are dropped. 0 means no limit.
// Lines break at the box's width; line breaks typed by the user are part of the text.
class TMemo : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit TMemo(QWidget* parent = nullptr);

  void setMaxLength(int maxLength);
  int maxLength() const { return maxLength_; }

  QString text() const { return toPlainText(); }
  void setText(const QString& text) { setPlainText(text); }

 private:
  void dropExcess(int position, int charsAdded);

  int maxLength_ = 0;
};

#endif  // APP_TMEMO_H_
