// What the reporter's dialogs have in common: fonts, the client area under a system or a
// self-painted caption, the start-up check, auto close, top-most, centring in the work area
// and the first-paint notice.
#ifndef REPORTER_DIALOGS_ZENTRA_DIALOG_H_
#define REPORTER_DIALOGS_ZENTRA_DIALOG_H_

#include <QDialog>
#include <QRect>

#include "reporter/dialogs/dialog_fonts.h"
#include "reporter/dialogs/dialog_layout.h"
#include "reporter/ui/dialog_messages.h"

class QTimer;

namespace zentralog {

class TDialogPeer;

class TZentraDialog : public QDialog {
 public:
  // `customCaption`: the frame and caption are painted by the dialog (no system caption).
  TZentraDialog(const TDialogRequest& request, TDialogPeer& peer, bool customCaption);

  const TDialogResult& result() const { return result_; }
  // Auto close: seconds counted since the last user input.
  int idleSeconds() const { return idleSeconds_; }

  // The system's frame and caption metrics of this dialog.
  TFrameMetrics frameMetrics() const;

  // The work area the dialog is placed in: that of the monitor that held the foreground
  // window when the dialog was made (before it took the foreground itself), else the
  // primary monitor's.
  QRect workArea() const { return workArea_; }

 protected:
  // Starts the auto-close count again.
  void noteUserInput() { idleSeconds_ = 0; }
  // The widget the controls go in; its coordinates are the client area's.
  QWidget* client() const { return client_; }
  const TDialogRequest& request() const { return request_; }
  const TDialogFonts& fonts() const { return fonts_; }
  TDialogPeer& peer() const { return peer_; }
  TDialogResult& mutableResult() { return result_; }
  // The option text `index`, empty when the request has none.
  QString text(std::size_t index) const;
  bool usesCustomCaption() const { return customCaption_; }

  // Sizes the dialog so that its client area is `width` x `height`.
  void setClientSize(int width, int height);
  // The client area's size for a window of `outer` size (the layout rules give outer sizes).
  QSize clientSizeOf(QSize outer) const;
  QSize outerSizeOf(QSize client) const;
  void centreInWorkArea();
  // Starts the start-up check, the auto-close timer and, when `keepAboveProgram`, the keeper
  // that keeps the dialog above windows the program opens later.
  void startTimers(bool keepAboveProgram);

  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QRect captionRect() const;
  QRect closeBoxRect() const;

  const TDialogRequest& request_;
  TDialogPeer& peer_;
  QRect workArea_;
  bool customCaption_;
  TDialogFonts fonts_;
  QWidget* client_;
  TDialogResult result_;
  bool painted_ = false;
  int idleSeconds_ = 0;
  QTimer* autoClose_ = nullptr;
};

}  // namespace zentralog

#endif  // REPORTER_DIALOGS_ZENTRA_DIALOG_H_
