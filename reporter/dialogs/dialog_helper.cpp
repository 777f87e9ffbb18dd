#include "reporter/dialogs/dialog_helper.h"

#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QSocketNotifier>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "reporter/dialogs/compact_dialog.h"
#include "reporter/dialogs/detailed_dialog.h"
#include "reporter/dialogs/dialog_fonts.h"
#include "reporter/dialogs/dialog_peer.h"
#include "reporter/dialogs/dialog_warm_up.h"
#include "reporter/dialogs/message_box.h"
#include "reporter/dialogs/request_dialog.h"
#include "reporter/dialogs/send_progress_dialog.h"
#include "reporter/ui/dialog_channel.h"
#include "reporter/ui/dialog_wire.h"

namespace zentralog {

namespace {

// The reporter at the other end of the socket.
class TChannelPeer final : public TDialogPeer {
 public:
  TChannelPeer(TDialogChannel& channel, bool beep) : channel_(channel), beep_(beep) {}

  void shown() override {
    painted_ = true;
    if (beep_) {
      QApplication::beep();
    }
    channel_.send(TMessageType::kShown, {});
  }

  bool customButtonClicked() override {
    if (!channel_.send(TMessageType::kCustomButton, {})) {
      return false;
    }
    TDialogFrame frame;
    while (channel_.receive(frame, std::chrono::milliseconds(-1)) == TReceiveStatus::kFrame) {
      if (frame.type == TMessageType::kCustomButtonReply) {
        TWireReader reader(frame.payload);
        return reader.boolean();
      }
    }
    return false;
  }

  bool painted() const { return painted_; }

 private:
  TDialogChannel& channel_;
  bool beep_;
  bool painted_ = false;
};

std::optional<int> parseFd(int argc, char** argv) {
  if (argc != 3 || std::strcmp(argv[1], "--fd") != 0) {
    return std::nullopt;
  }
  int fd = -1;
  const std::string_view text(argv[2]);
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), fd);
  if (error != std::errc() || end != text.data() + text.size() || fd < 0) {
    return std::nullopt;
  }
  return fd;
}

std::unique_ptr<QDialog> makeDialog(const TDialogRequest& request, TDialogPeer& peer) {
  switch (request.kind) {
    case TDialogKind::kDetailed:
      return std::make_unique<TDetailedDialog>(request, peer);
    case TDialogKind::kCompact:
      return std::make_unique<TCompactDialog>(request, peer);
    case TDialogKind::kRequest:
      return std::make_unique<TRequestDialog>(request, peer);
    case TDialogKind::kSendProgress:
      return std::make_unique<TSendProgressDialog>(request, peer);
    case TDialogKind::kMessageBox:
      break;
  }
  return makeMessageBox(request, peer);
}

// Applies what the reporter sends while the dialog is open (a close request, the progress
// dialog's text and position); false when the dialog is to end at once (the progress
// dialog's end, or the reporter gone).
bool applyIncoming(TDialogChannel& channel, QDialog& dialog) {
  TDialogFrame frame;
  while (true) {
    const TReceiveStatus status = channel.receive(frame, std::chrono::milliseconds(0));
    if (status == TReceiveStatus::kTimeout) {
      return true;
    }
    if (status == TReceiveStatus::kClosed || frame.type == TMessageType::kProgressEnd) {
      return false;
    }
    if (frame.type == TMessageType::kClose) {
      // Queued: a close that the dialog refuses may open a box of its own, which must not
      // run inside this reading.
      QMetaObject::invokeMethod(&dialog, &QWidget::close, Qt::QueuedConnection);
      continue;
    }
    auto* progress = dynamic_cast<TSendProgressDialog*>(&dialog);
    if (progress == nullptr) {
      continue;
    }
    if (frame.type == TMessageType::kProgressText) {
      progress->setProgressText(QString::fromStdString(frame.payload));
    } else if (frame.type == TMessageType::kProgressPosition) {
      TWireReader reader(frame.payload);
      progress->setProgressPosition(reader.i32());
    }
  }
}

TDialogResult resultOf(QDialog& dialog) {
  if (auto* box = dynamic_cast<TZentraMessageBox*>(&dialog)) {
    return box->result();
  }
  if (auto* zentra = dynamic_cast<TZentraDialog*>(&dialog)) {
    return zentra->result();
  }
  return {};
}

}  // namespace

int runDialogHelper(int argc, char** argv) {
  const std::optional<int> fd = parseFd(argc, argv);
  if (!fd) {
    std::fprintf(stderr, "usage: zentralog-ui --fd N\n");
    return 2;
  }
  // Ready before the request comes: a helper may be started while the report is made.
  int qtArgc = 1;
  QApplication application(qtArgc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  registerDialogFontSubstitutes();
  TDialogChannel channel(*fd);
  TDialogFrame frame;
  // A helper started ahead of its request loads what the dialogs need while it waits; one
  // whose request is there already goes straight to it.
  TReceiveStatus status = channel.receive(frame, std::chrono::milliseconds(0));
  if (status == TReceiveStatus::kTimeout) {
    warmUpDialogs();
    status = channel.receive(frame, std::chrono::milliseconds(-1));
  }
  if (status != TReceiveStatus::kFrame || frame.type != TMessageType::kRequest) {
    return 2;
  }
  const std::optional<TDialogRequest> request = decodeRequest(frame.payload);
  if (!request) {
    std::fprintf(stderr, "zentralog-ui: damaged dialog request\n");
    return 2;
  }
  TChannelPeer peer(channel, request->beep);
  const std::unique_ptr<QDialog> dialog = makeDialog(*request, peer);
  QSocketNotifier incoming(channel.fd(), QSocketNotifier::Read);
  QObject::connect(&incoming, &QSocketNotifier::activated, dialog.get(), [&] {
    if (!applyIncoming(channel, *dialog)) {
      incoming.setEnabled(false);
      dialog->done(QDialog::Rejected);
    }
  });
  QObject::connect(dialog.get(), &QDialog::finished, &application, &QApplication::quit);
  dialog->show();
  QApplication::exec();
  if (!peer.painted()) {
    return 1;
  }
  channel.send(TMessageType::kResult, encodeResult(resultOf(*dialog)));
  return 0;
}

}  // namespace zentralog
