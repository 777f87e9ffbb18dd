// The dialogs as widgets, offscreen: what they show for the options they are given, how
// they end, and what they store.
#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "reporter/config/customized_texts.h"
#include "reporter/config/dialog_placement.h"
#include "reporter/dialogs/compact_dialog.h"
#include "reporter/dialogs/detailed_dialog.h"
#include "reporter/dialogs/dialog_peer.h"
#include "reporter/pages/report_pages_widget.h"
#include "tests/support/scoped_temp_folder.h"

namespace zentralog {
namespace {

// Builds the one QApplication that all tests share, on first call. The offscreen platform is set
// before construction because Qt chooses its platform plugin then. argc and argv are static
// because QApplication needs them valid for its whole lifetime.
QApplication& application() {
  static int argc = 1;
  static char name[] = "zl_dialogs_offscreen_test";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Never destroyed: Qt's input devices must not be torn down by the exit handlers after
  // the platform they belong to.
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// Plays the reporter's side of the dialog: counts shown() calls and custom-button clicks. Its
// answer to a click is closeOnCustom, and true closes the dialog.
class FakePeer final : public TDialogPeer {
 public:
  void shown() override { ++shownCount; }
  bool customButtonClicked() override {
    ++customClicks;
    return closeOnCustom;
  }
  int shownCount = 0;
  int customClicks = 0;
  bool closeOnCustom = false;
};

// Each test gets a fresh temporary folder for the placement file, the default texts, a fixed
// message and the details enabled.
class Dialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    application();
    request_.texts.clear();
    for (std::size_t i = 0; i < kTextCount; ++i) {
      request_.texts.emplace_back(defaultText(i));
    }
    request_.message = "Access violation at address 0000000000401000.";
    request_.placementFile = (folder_ / "ZentraLog.ini").string();
    request_.showDetails = true;
  }

  // Closes the modal message box that `action` opens, remembering its text.
  QString answerMessageBox(const std::function<void()>& action) {
    QString seen;
    // The single-shot fires only once an event loop runs, that is inside the modal loop that
    // action() opens. It finds the box as the active modal widget and accepts it. If no box opens,
    // seen stays empty, which callers read as "accepted".
    QTimer::singleShot(0, [&seen] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        seen = box->text();
        box->accept();
      }
    });
    // action must enter the message box's modal loop before it returns, or the timer cannot find
    // the box.
    action();
    return seen;
  }

  zltest::ScopedTempFolder folder_;
  TDialogRequest request_;
  FakePeer peer_;
};

// With sending not offered, the send button is hidden and disabled and the don't-send button
// becomes the default.
TEST_F(Dialogs, CompactWithoutDeliveryShowsOnlyOk) {
  request_.sendOffered = false;
  TCompactDialog dialog(request_, peer_);
  dialog.show();
  QApplication::processEvents();
  EXPECT_EQ(peer_.shownCount, 1);
  EXPECT_FALSE(dialog.sendButton()->isVisible());
  EXPECT_FALSE(dialog.sendButton()->isEnabled());
  EXPECT_FALSE(dialog.customButton()->isVisible());
  EXPECT_FALSE(dialog.emailEdit()->isVisible());
  EXPECT_TRUE(dialog.dontSendButton()->isVisible());
  EXPECT_TRUE(dialog.dontSendButton()->isDefault());
  EXPECT_EQ(dialog.dontSendButton()->text().toStdString(), defaultText(17));
}

TEST_F(Dialogs, CompactEmailRules) {
  request_.sendOffered = true;
  request_.sendChoice = true;
  struct Case {
    const char* address;
    bool accepted;
  };
  // "ana@lab" and "ana.lab" are refused with text 157. An empty address is accepted, and
  // surrounding blanks are trimmed before the result is kept.
  const Case cases[] = {
      {"ana@lab", false}, {"ana.lab", false}, {"", true}, {"  ana@lab.example  ", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    TCompactDialog dialog(request_, peer_);
    dialog.show();
    dialog.emailEdit()->setText(c.address);
    const QString message = answerMessageBox([&] { dialog.sendButton()->click(); });
    // A refused address keeps the dialog open for correction, while an accepted one closes it.
    EXPECT_EQ(dialog.isVisible(), !c.accepted);
    EXPECT_EQ(message.isEmpty(), c.accepted);
    if (!c.accepted) {
      EXPECT_EQ(message.toStdString(), defaultText(157));
      continue;
    }
    EXPECT_TRUE(dialog.result().sendChoice);
    EXPECT_EQ(dialog.result().email, QString(c.address).trimmed().toStdString());
  }
  // The accepted address is offered again next time.
  EXPECT_EQ(LoadUserEmail(request_.placementFile), "ana@lab.example");
  TCompactDialog again(request_, peer_);
  EXPECT_EQ(again.emailEdit()->text(), "ana@lab.example");
}

TEST_F(Dialogs, CompactLinkAsksForTheDetailedDialog) {
  TCompactDialog dialog(request_, peer_);
  dialog.show();
  ASSERT_NE(dialog.detailsLink(), nullptr);
  // finish(3) ends the compact dialog with mode 3, the answer that asks for the detailed dialog.
  EXPECT_TRUE(dialog.finish(3));
  EXPECT_EQ(dialog.result().effectiveMode, 3);
}

TEST_F(Dialogs, ActionControlOnlyWhenOffered) {
  request_.afterErrorAction = 2;
  // The same request goes to both dialogs: the detailed one shows an action button and the compact
  // one an action box, each only while actionOffered is set.
  for (const bool offered : {false, true}) {
    SCOPED_TRACE(offered);
    request_.actionOffered = offered;
    TDetailedDialog detailed(request_, peer_);
    detailed.show();
    EXPECT_EQ(detailed.actionButton()->isVisible(), offered);
    EXPECT_EQ(detailed.actionButton()->text().toStdString(), defaultText(19));
    TCompactDialog compact(request_, peer_);
    compact.show();
    EXPECT_EQ(compact.actionBox()->isVisible(), offered);
  }
}

TEST_F(Dialogs, DetailedButtonsEndTheDialog) {
  request_.sendOffered = true;
  request_.screenshotOffered = true;
  request_.sendChoice = true;
  request_.sendChecked = true;
  request_.showCustomButton = true;
  request_.afterErrorAction = 1;
  request_.actionOffered = true;
  {
    TDetailedDialog dialog(request_, peer_);
    dialog.show();
    EXPECT_TRUE(dialog.sendBox()->isChecked());
    EXPECT_TRUE(dialog.screenshotBox()->isEnabled());
    // The screenshot box's enabled state follows the send box: unchecking send disables it.
    dialog.sendBox()->click();
    EXPECT_FALSE(dialog.screenshotBox()->isEnabled());
    // The first click gets false from the peer and the dialog stays open. The second click, with
    // closeOnCustom set, closes it without requesting the action.
    dialog.customButton()->click();
    EXPECT_TRUE(dialog.isVisible());
    peer_.closeOnCustom = true;
    dialog.customButton()->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(peer_.customClicks, 2);
    EXPECT_FALSE(dialog.result().sendChoice);
    EXPECT_FALSE(dialog.result().actionRequested);
  }
  TDetailedDialog dialog(request_, peer_);
  dialog.show();
  // The action button ends the dialog with actionRequested set and mode 0.
  dialog.actionButton()->click();
  EXPECT_TRUE(dialog.result().actionRequested);
  EXPECT_EQ(dialog.result().effectiveMode, 0);
}

TEST_F(Dialogs, DetailsTogglesTheLayout) {
  TDetailedDialog dialog(request_, peer_);
  dialog.show();
  EXPECT_FALSE(dialog.isExpanded());
  EXPECT_FALSE(dialog.tabArea()->isVisible());
  EXPECT_EQ(dialog.message()->text().toStdString(), request_.message);
  // The button reads "... >>" while collapsed and "<< ..." while expanded. Expanding also replaces
  // the message label's text with default text 4.
  EXPECT_TRUE(dialog.detailsButton()->text().endsWith(" >>"));
  dialog.detailsButton()->click();
  EXPECT_TRUE(dialog.isExpanded());
  EXPECT_TRUE(dialog.tabArea()->isVisible());
  EXPECT_EQ(dialog.message()->text().toStdString(), defaultText(4));
  EXPECT_TRUE(dialog.detailsButton()->text().startsWith("<< "));
  // The tab area ends 6 pixels above the buttons.
  EXPECT_EQ(dialog.tabArea()->geometry().bottom() + 1 + 6, dialog.okButton()->y());

  // A dialog opened from the compact dialog's link starts expanded and hides the toggle.
  request_.openedFromLink = true;
  TDetailedDialog fromLink(request_, peer_);
  fromLink.show();
  EXPECT_TRUE(fromLink.isExpanded());
  EXPECT_FALSE(fromLink.detailsButton()->isVisible());
}

TEST_F(Dialogs, MaximisedCloseStoresStateThreeAndKeepsTheNormalSize) {
  request_.startExpanded = true;
  {
    TDetailedDialog dialog(request_, peer_);
    dialog.show();
    dialog.resize(800, 520);
    dialog.move(30, 40);
    QApplication::processEvents();
    dialog.okButton()->click();
  }
  // A throwaway dialog gives the check box area, which the stored height leaves out.
  const int checkBoxArea = TDetailedDialog(request_, peer_).checkBoxArea();
  TDialogPlacement stored = LoadDialogPlacement(request_.placementFile);
  EXPECT_EQ(stored.windowsState, wsNormal);
  // Outer sizes: the frame (2 x 4) and the caption (23) around the client area.
  EXPECT_EQ(stored.width, 800 + 8);
  // Example: a client height of 520 gives 520 + 8 + 23 = 551 outer pixels, minus the check box
  // area.
  EXPECT_EQ(stored.height, 520 + 8 + 23 - checkBoxArea);
  EXPECT_EQ(stored.left, 30);
  EXPECT_EQ(stored.top, 40);
  {
    TDetailedDialog dialog(request_, peer_);
    dialog.show();
    EXPECT_EQ(dialog.size(), QSize(800, 520));
    // Closing while maximised stores the maximised state. Width and height keep the normal size
    // from before, so the restored dialog comes back at 800 x 520.
    dialog.showMaximized();
    QApplication::processEvents();
    dialog.okButton()->click();
  }
  stored = LoadDialogPlacement(request_.placementFile);
  EXPECT_EQ(stored.windowsState, wsMaximized);
  EXPECT_EQ(stored.width, 800 + 8);
  EXPECT_EQ(stored.height, 520 + 8 + 23 - checkBoxArea);
  TDetailedDialog reopened(request_, peer_);
  reopened.show();
  EXPECT_TRUE(reopened.isMaximized());
}

TEST_F(Dialogs, AutoCloseCountsOnlyInput) {
  // Each second without input adds one to the idle count, and the dialog closes once the count
  // reaches 2.
  request_.autoCloseSeconds = 2;
  TDetailedDialog dialog(request_, peer_);
  dialog.show();
  QTimer::singleShot(1500, &dialog, [&dialog] {
    // Moving the mouse is not input; a key press is.
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(dialog.okButton(), &move);
    // At 1.5 seconds one tick has passed; the mouse move leaves the count at 1, but a key press
    // resets it to 0.
    EXPECT_EQ(dialog.idleSeconds(), 1);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    QApplication::sendEvent(dialog.okButton(), &key);
    EXPECT_EQ(dialog.idleSeconds(), 0);
  });
  // Without the key press the second tick would have closed it.
  bool openAfterTwoTicks = false;
  // At 2.5 seconds only one tick has passed since the reset, so the dialog is still open.
  QTimer::singleShot(2500, &dialog, [&] { openAfterTwoTicks = dialog.isVisible(); });
  // The modal loop runs until the auto close. After the reset at 1.5 seconds, that comes at the
  // tick near 3.5 seconds, when the idle count reaches 2.
  dialog.exec();
  EXPECT_TRUE(openAfterTwoTicks);
  EXPECT_EQ(dialog.idleSeconds(), 2);
  // An auto close answers with mode 0, like the OK button.
  EXPECT_EQ(dialog.result().effectiveMode, 0);
}

}  // namespace
}  // namespace zentralog
