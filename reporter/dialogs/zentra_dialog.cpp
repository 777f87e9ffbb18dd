/*
 * Base of the reporter's dialogs. At construction it picks fonts, captures the work area of the
 * foreground monitor and chooses between a system frame and a self-painted frame with caption.
 * Controls go in client_, which resizeEvent keeps inside that frame. Subclasses size and place the
 * dialog through outerSizeOf/clientSizeOf and centreInWorkArea, then call startTimers. From then
 * on the first paint is reported to the peer, a dialog never painted is rejected, idle seconds
 * count towards auto close, and the optional keeper holds the dialog above the program's new
 * windows.
 */
#include "reporter/dialogs/zentra_dialog.h"

#include <unistd.h>

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <optional>
#include <vector>

#include "reporter/dialogs/custom_caption.h"
#include "reporter/dialogs/dialog_peer.h"
#include "reporter/dialogs/top_most_keeper.h"
#include "reporter/ui/x11_client_windows.h"

namespace zentralog {

namespace {

// A dialog that has not painted itself this long after it started did not appear (on X11
// the first paint follows the window manager's mapping, so it cannot be expected at once).
constexpr int kStartupCheckMs = 5000;

// Frame width, frame height and caption height; the self-painted caption is 5 pixels lower than
// the system one.
constexpr TFrameMetrics kSystemCaption{4, 4, 23};
constexpr TFrameMetrics kToolCaption{4, 4, 18};

// The input that restarts the auto-close count, anywhere in the dialog, caption presses included.
bool isUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
      return true;
    default:
      return false;
  }
}

// The work area of the monitor that holds the foreground window; X11 gives the window's
// place, other platforms (offscreen) have none and take the primary monitor's.
QRect foregroundMonitorWorkArea() {
  // Converts a Qt rectangle to the layout's rectangle type.
  const auto toRect = [](const QRect& rect) {
    return TRect{rect.left(), rect.top(), rect.width(), rect.height()};
  };
  const QScreen* primary = QGuiApplication::primaryScreen();
  std::vector<TMonitorArea> monitors;
  if (primary != nullptr) {
    // The primary monitor is placed first, before the other screens.
    monitors.push_back({toRect(primary->geometry()), toRect(primary->availableGeometry())});
  }
  for (const QScreen* screen : QGuiApplication::screens()) {
    if (screen != primary) {
      monitors.push_back({toRect(screen->geometry()), toRect(screen->availableGeometry())});
    }
  }
  if (monitors.empty()) {
    // With no screen at all, a fixed 1024 x 768 area is used.
    return {0, 0, 1024, 768};
  }
  std::optional<TRect> foreground;
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    if (const std::optional<TX11WindowRect> window = foregroundWindowRect()) {
      foreground = TRect{window->left, window->top, window->width, window->height};
    }
  }
  const TRect area = foregroundWorkArea(foreground, monitors);
  return {area.left, area.top, area.width, area.height};
}

}  // namespace

// The work area is captured here, before the dialog is shown and takes the foreground.
TZentraDialog::TZentraDialog(const TDialogRequest& request, TDialogPeer& peer, bool customCaption)
    : request_(request),
      peer_(peer),
      workArea_(foregroundMonitorWorkArea()),
      customCaption_(customCaption),
      fonts_(TDialogFonts::forSystem()),
      client_(new QWidget(this)) {
  Qt::WindowFlags flags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
  if (customCaption_) {
    // The custom caption replaces the system flags outright; the frame and caption are then
    // painted on the widget's own background.
    flags = Qt::Dialog | Qt::FramelessWindowHint;
    QPalette colours = palette();
    colours.setColor(QPalette::Window, customCaptionBackground());
    setPalette(colours);
    setAutoFillBackground(true);
  }
  // Added after either flag set, so top-most holds with both captions.
  if (request_.stayOnTop) {
    flags |= Qt::WindowStaysOnTopHint;
  }
  setWindowFlags(flags);
  setWindowTitle(text(3));
  client_->setFont(fonts_.message);
  // An application-wide filter sees input sent to any child widget; eventFilter keeps only input
  // for this window.
  qApp->installEventFilter(this);
}

QString TZentraDialog::text(std::size_t index) const {
  // An index past the end of the request's texts gives an empty string rather than failing.
  return index < request_.texts.size() ? QString::fromStdString(request_.texts[index]) : QString();
}

TFrameMetrics TZentraDialog::frameMetrics() const {
  return customCaption_ ? kToolCaption : kSystemCaption;
}

QSize TZentraDialog::clientSizeOf(QSize outer) const {
  const TFrameMetrics frame = frameMetrics();
  // Example: an outer 400 x 300 gives 392 x 269 under the system caption (4 + 4 + 23) and 392 x
  // 274 under the tool caption.
  return {outer.width() - 2 * frame.frameWidth,
          outer.height() - 2 * frame.frameHeight - frame.captionHeight};
}

QSize TZentraDialog::outerSizeOf(QSize client) const {
  const TFrameMetrics frame = frameMetrics();
  return {client.width() + 2 * frame.frameWidth,
          client.height() + 2 * frame.frameHeight + frame.captionHeight};
}

void TZentraDialog::setClientSize(int width, int height) {
  // Under a system caption the window manager adds the frame outside the widget.
  resize(customCaption_ ? outerSizeOf({width, height}) : QSize(width, height));
}

void TZentraDialog::centreInWorkArea() {
  const QRect area = workArea();
  // With a custom caption size() already includes the frame; under a system caption the frame is
  // added to it.
  const QSize outer = customCaption_ ? size() : outerSizeOf(size());
  // Example: a 1920 x 1040 area at 0,0 and a 400 x 300 outer size give 760, 370.
  move(area.left() + (area.width() - outer.width()) / 2,
       area.top() + (area.height() - outer.height()) / 2);
}

void TZentraDialog::startTimers(bool keepAboveProgram) {
  // If no paint has come 5 s after the start, the result records mode 0 and the dialog is
  // rejected.
  QTimer::singleShot(kStartupCheckMs, this, [this] {
    if (!painted_) {
      result_.effectiveMode = 0;
      done(QDialog::Rejected);
    }
  });
  // A value of zero or less means no auto close.
  if (request_.autoCloseSeconds > 0) {
    autoClose_ = new QTimer(this);
    autoClose_->setInterval(1000);
    connect(autoClose_, &QTimer::timeout, this, [this] {
      // Example: with 30 seconds the dialog closes 30 ticks after the last input, since
      // eventFilter resets the count to 0.
      if (++idleSeconds_ >= request_.autoCloseSeconds) {
        autoClose_->stop();
        close();
      }
    });
    autoClose_->start();
  }
  if (keepAboveProgram) {
    // The helper is started by the program it reports for.
    new TTopMostKeeper(this, static_cast<std::uint32_t>(getppid()));
  }
}

bool TZentraDialog::event(QEvent* event) {
  // Only the first paint is reported; painted_ also satisfies the start-up check.
  if (event->type() == QEvent::Paint && !painted_) {
    painted_ = true;
    peer_.shown();
  }
  if (customCaption_ &&
      (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate)) {
    // Repaints so the self-painted caption follows the active or inactive state.
    update();
  }
  return QDialog::event(event);
}

bool TZentraDialog::eventFilter(QObject* watched, QEvent* event) {
  if (isUserInput(event->type())) {
    if (auto* widget = qobject_cast<QWidget*>(watched);
        widget != nullptr && widget->window() == this) {
      idleSeconds_ = 0;
    }
  }
  return QDialog::eventFilter(watched, event);
}

QRect TZentraDialog::captionRect() const {
  const TFrameMetrics frame = frameMetrics();
  return {frame.frameWidth, frame.frameHeight, width() - 2 * frame.frameWidth, frame.captionHeight};
}

QRect TZentraDialog::closeBoxRect() const {
  const QRect caption = captionRect();
  // The close box is a square 4 pixels shorter than the caption, 2 pixels from its top, near its
  // right end: under the 18-pixel caption it is 14 x 14.
  const int side = caption.height() - 4;
  return {caption.right() - side - 1, caption.top() + 2, side, side};
}

void TZentraDialog::paintEvent(QPaintEvent* event) {
  // The caption and close box are painted over the dialog's background after the base paint.
  QDialog::paintEvent(event);
  if (!customCaption_) {
    return;
  }
  QPainter painter(this);
  const bool active = isActiveWindow();
  paintCustomCaption(painter, rect(), captionRect(), windowTitle(), fonts_.caption, active);
  const QRect box = closeBoxRect();
  painter.setPen(QPen(active ? Qt::white : QColor(224, 224, 224), 2));
  // A cross inset 3 pixels from each corner of the box, white when the dialog is active and light
  // grey when not.
  painter.drawLine(box.topLeft() + QPoint(3, 3), box.bottomRight() - QPoint(3, 3));
  painter.drawLine(box.topRight() + QPoint(-3, 3), box.bottomLeft() + QPoint(3, -3));
}

void TZentraDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  if (customCaption_) {
    const TFrameMetrics frame = frameMetrics();
    // The client area starts below the caption, inside the frame; under a system caption it fills
    // the whole widget.
    client_->setGeometry(frame.frameWidth, frame.frameHeight + frame.captionHeight,
                         width() - 2 * frame.frameWidth,
                         height() - 2 * frame.frameHeight - frame.captionHeight);
  } else {
    client_->setGeometry(rect());
  }
}

void TZentraDialog::mousePressEvent(QMouseEvent* event) {
  if (customCaption_ && event->button() == Qt::LeftButton) {
    // The close box lies inside the caption, so it is tested first.
    if (closeBoxRect().contains(event->position().toPoint())) {
      close();
      return;
    }
    if (captionRect().contains(event->position().toPoint()) && windowHandle() != nullptr) {
      // The window manager moves the window, since a frameless window has no caption of its own to
      // drag.
      windowHandle()->startSystemMove();
      return;
    }
  }
  // Any other press, and every press under a system caption, goes to QDialog.
  QDialog::mousePressEvent(event);
}

}  // namespace zentralog
