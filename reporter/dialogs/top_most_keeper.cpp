/*
 * Polls the window manager's client list every 10 ms for windows of the program that appear after
 * the dialog was made. A window present at construction is never counted, and each later window's
 * owning process is looked up once and cached. The keeper is a child of the dialog and is deleted
 * with it.
 */
#include "reporter/dialogs/top_most_keeper.h"

#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace zentralog {

namespace {

constexpr int kTickMs = 10;

}  // namespace

TTopMostKeeper::TTopMostKeeper(QWidget* dialog, std::uint32_t program)
    : QObject(dialog), dialog_(dialog), program_(program), windows_(TX11ClientWindows::open()) {
  // Without a client-window source, no timer is started, so tick() never runs with a null
  // windows_.
  if (!windows_) {
    return;
  }
  const auto present = windows_->stackingOrder();
  // A snapshot of every client at start; none of these counts as a later window.
  initial_.insert(present.begin(), present.end());
  auto* timer = new QTimer(this);
  connect(timer, &QTimer::timeout, this, &TTopMostKeeper::tick);
  timer->start(kTickMs);
}

bool TTopMostKeeper::isLaterWindowOfProgram(TX11Window window) {
  // Window 0 stands for no window, for example when no window is active.
  if (window == 0 || initial_.contains(window)) {
    return false;
  }
  const auto known = ofProgram_.find(window);
  if (known != ofProgram_.end()) {
    return known->second;
  }
  // The owner lookup is cached per window, so a window is only queried on its first tick.
  const bool ofProgram = windows_->processOf(window) == program_;
  ofProgram_.emplace(window, ofProgram);
  return ofProgram;
}

void TTopMostKeeper::tick() {
  // A hidden or minimised dialog is left where it is.
  if (!dialog_->isVisible() || dialog_->isMinimized()) {
    return;
  }
  const auto self = static_cast<TX11Window>(dialog_->winId());
  const auto stacking = windows_->stackingOrder();
  const auto position = std::find(stacking.begin(), stacking.end(), self);
  if (position == stacking.end()) {
    return;  // not managed yet
  }
  const TX11Window active = windows_->activeWindow();
  // Covered when a later program window has the focus, or when one stands after the dialog in the
  // stacking order, that is, above it.
  const bool covered = (active != self && isLaterWindowOfProgram(active)) ||
                       std::any_of(position + 1, stacking.end(), [this](TX11Window above) {
                         return isLaterWindowOfProgram(above);
                       });
  if (covered) {
    windows_->activate(self);
  }
}

}  // namespace zentralog
