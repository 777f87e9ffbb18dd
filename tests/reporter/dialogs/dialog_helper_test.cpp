// The helper program driven through the reporter's side of the socket, offscreen: the
// first paint is answered, the dialog's answer comes back, and a helper that cannot run
// counts as a dialog not shown.
#include <stdlib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "reporter/config/customized_texts.h"
#include "reporter/ui/dialog_session.h"
#include "tests/support/scoped_temp_folder.h"

namespace zentralog {
namespace {

class DialogHelper : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    unsetenv("ZENTRALOG_UI");
    for (std::size_t i = 0; i < kTextCount; ++i) {
      request_.texts.emplace_back(defaultText(i));
    }
    request_.message = "Division by zero.";
    request_.placementFile = (folder_ / "ZentraLog.ini").string();
    request_.autoCloseSeconds = 1;
  }

  zltest::ScopedTempFolder folder_;
  TDialogRequest request_;
};

TEST_F(DialogHelper, EveryKindPaintsAndAnswers) {
  struct Case {
    TDialogKind kind;
    std::uint8_t mode;
  };
  const Case cases[] = {
      {TDialogKind::kDetailed, 3}, {TDialogKind::kCompact, 2}, {TDialogKind::kRequest, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    clearDialogPainted();
    request_.kind = c.kind;
    request_.effectiveMode = c.mode;
    request_.sendOffered = true;
    request_.sendChoice = true;
    request_.sendChecked = true;
    const TDialogOutcome outcome = runDialog(request_);
    EXPECT_TRUE(outcome.shown);
    EXPECT_TRUE(dialogHasPainted());
    ASSERT_TRUE(outcome.result.has_value());
    EXPECT_EQ(outcome.result->effectiveMode, 0);
  }
}

// A thread waiting for the paint is woken by it and closes the dialog, which does not close
// by itself; without a dialog the wait ends empty.
TEST_F(DialogHelper, WaitForPaintWakesWhenTheDialogPaints) {
  clearDialogPainted();
  EXPECT_FALSE(waitForDialogPaint(std::chrono::milliseconds(1)));
  request_.autoCloseSeconds = 0;
  bool woken = false;
  std::thread waiter([&woken] {
    woken = waitForDialogPaint(std::chrono::minutes(2));
    requestDialogClose();
  });
  const TDialogOutcome outcome = runDialog(request_);
  waiter.join();
  clearDialogCloseRequest();
  EXPECT_TRUE(woken) << "the paint did not end the wait";
  EXPECT_TRUE(outcome.shown);
}

TEST_F(DialogHelper, ProgressDialogTakesTextsAndEnds) {
  request_.kind = TDialogKind::kSendProgress;
  request_.autoCloseSeconds = 0;
  TSendProgressSession progress;
  ASSERT_TRUE(progress.open(request_));
  progress.setText("Connecting with the server...");
  progress.setPosition(40);
  EXPECT_TRUE(progress.isOpen());
  progress.close();
  EXPECT_FALSE(progress.isOpen());
}

TEST_F(DialogHelper, HelperThatCannotRunIsNotShown) {
  request_.kind = TDialogKind::kCompact;
  const std::string missing = (folder_ / "no-such-helper").string();
  setenv("ZENTRALOG_UI", missing.c_str(), 1);
  TDialogOutcome outcome = runDialog(request_);
  EXPECT_FALSE(outcome.shown);
  EXPECT_FALSE(outcome.result.has_value());
  // A helper that cannot open a display ends before painting.
  unsetenv("ZENTRALOG_UI");
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  setenv("DISPLAY", ":77777", 1);
  outcome = runDialog(request_);
  EXPECT_FALSE(outcome.shown);
  unsetenv("DISPLAY");
}

}  // namespace
}  // namespace zentralog
