// What the pipeline puts in a dialog request, when it offers the terminate or restart
// control, and how the user's e-mail address enters the report.
#include "reporter/pipeline/exception_dialogs.h"

#include <gtest/gtest.h>

#include "reporter/config/option_flags.h"
#include "reporter/config/zentra_module_options.h"

namespace zentralog {
namespace {

// Each row gives the action, the count of errors handled so far and whether the control should be
// offered, all against an offer threshold of 3. With action 2 the control appears only from the
// fourth error: 3 gives false and 4 gives true. At a count of 10, action 1 is offered and action 0
// is not.
TEST(ExceptionDialogs, ActionControlFromTheFourthErrorWithOfferAfterThree) {
  struct Case {
    std::uint8_t action;
    std::uint32_t handled;
    bool offered;
  };
  const Case cases[] = {{2, 1, false}, {2, 3, false}, {2, 4, true}, {1, 10, true}, {0, 10, false}};
  for (const Case& c : cases) {
    // The action is widened to int so the trace prints a number rather than a uint8_t character.
    SCOPED_TRACE(testing::Message() << int{c.action} << " after " << c.handled);
    EXPECT_EQ(isActionOffered(c.action, 3, c.handled), c.offered);
  }
}

TEST(ExceptionDialogs, SendingIsOfferedOnlyWithDeliveryForANewError) {
  TZentraModuleOptions options("probe", false);
  TDialogState state;
  TDialogSubject subject;
  subject.message = "Boom";
  // The options have not yet been given a mail send mode, so no send control is expected.
  EXPECT_FALSE(makeDialogRequest(TDialogKind::kDetailed, options, state, subject).sendOffered);
  options.SetMailSendMode(1);
  TDialogRequest request = makeDialogRequest(TDialogKind::kDetailed, options, state, subject);
  EXPECT_TRUE(request.sendOffered);
  EXPECT_TRUE(request.screenshotOffered);
  EXPECT_EQ(request.message, "Boom");
  EXPECT_EQ(request.texts.size(), options.Texts().size());
  // A duplicate drops the send and screenshot offers even while delivery stays enabled.
  subject.duplicate = true;
  request = makeDialogRequest(TDialogKind::kDetailed, options, state, subject);
  EXPECT_FALSE(request.sendOffered);
  EXPECT_FALSE(request.screenshotOffered);
  subject.duplicate = false;
  // The dialog flags are replaced by kShowSendOption alone, so the send offer stays while the
  // screenshot and copy offers go.
  options.SetDialogFlags(flagSet<std::uint16_t>(DialogFlag::kShowSendOption));
  request = makeDialogRequest(TDialogKind::kDetailed, options, state, subject);
  EXPECT_TRUE(request.sendOffered);
  EXPECT_FALSE(request.screenshotOffered);
  EXPECT_FALSE(request.copyOffered);
}

TEST(ExceptionDialogs, UserEmailReplacesTheValueOfItsItemOnly) {
  const std::string report =
      "\r\n  3.2 User Name    : ana\r\n  3.3 Email        : \r\n  3.4 Company : lab\r\n";
  // Only the text after the colon of the 3.3 item changes, and the neighbouring 3.2 and 3.4 lines
  // come back byte for byte.
  EXPECT_EQ(withUserEmail(report, "ana@lab.example"),
            "\r\n  3.2 User Name    : ana\r\n  3.3 Email        : ana@lab.example\r\n"
            "  3.4 Company : lab\r\n");
  // Without a 3.3 item the report is returned unchanged.
  EXPECT_EQ(withUserEmail("no such item", "x@y.z"), "no such item");
  // An existing value is overwritten, even without padding before the colon.
  EXPECT_EQ(withUserEmail("\r\n  3.3 Email: old", "x@y.z"), "\r\n  3.3 Email: x@y.z");
}

}  // namespace
}  // namespace zentralog
