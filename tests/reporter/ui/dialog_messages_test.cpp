// The messages to and from the dialog helper: their byte form, damaged input, and framing
// over a socket.
#include "reporter/ui/dialog_messages.h"

#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "reporter/ui/dialog_channel.h"
#include "reporter/ui/dialog_wire.h"

namespace zentralog {
namespace {

TDialogRequest sampleRequest() {
  TDialogRequest request;
  request.kind = TDialogKind::kCompact;
  // The texts cover an empty string, one character, non-ASCII UTF-8 and an embedded NUL; the NUL
  // string is built with an explicit length of 8 so it is not cut short at the NUL.
  request.texts = {"", "a", "Ação inválida", std::string("nul\0byte", 8)};
  request.message = "Access violation at address 0000000000401000.\r\nRead of address 0.";
  request.sendOffered = true;
  request.copyOffered = true;
  request.supportLink = "https://support.example/zentra";
  request.initialPage = 4;
  request.afterErrorAction = 2;
  // A negative value checks that signed numbers keep their sign through encoding and decoding.
  request.autoCloseSeconds = -7;
  request.effectiveMode = 2;
  request.placementFile = "/tmp/ZentraLog.ini";
  request.pages.tabTexts[4] = "Assembler";
  request.pages.generalText = "Application:\r\n  1.1 Start Date : x";
  request.pages.callStack.columnSet = TColumnSet::kCallStack;
  request.pages.callStack.columns = {{"Address", false}, {"Line", true}};
  // A header row carries its own text and colour kind instead of cells, so both row shapes are
  // round-tripped.
  PageListRow header;
  header.header = true;
  header.headerText = "Main thread ID: 42";
  header.headerColourKind = 3;
  PageListRow row;
  row.cells = {"0000000000401000", "12[3]"};
  row.icon = ListIcon::kNone;
  row.location.procedure = "TForm1.Button1Click";
  row.location.line = 12;
  row.location.compilationDate = 46001.5;
  request.pages.callStack.rows = {header, row};
  request.pages.modules.columnSet = TColumnSet::kModules;
  request.pages.initialPage = 5;
  request.pages.fonts.charset = 204;
  return request;
}

TEST(DialogMessages, RequestAndResultRoundTrip) {
  const TDialogRequest request = sampleRequest();
  // decodeRequest reports failure as an empty optional, so the assertion stops the test before any
  // field is read.
  const std::optional<TDialogRequest> read = decodeRequest(encodeRequest(request));
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->kind, request.kind);
  EXPECT_EQ(read->texts, request.texts);
  EXPECT_EQ(read->message, request.message);
  EXPECT_TRUE(read->sendOffered);
  // screenshotOffered is never set in sampleRequest, so its default of false must survive the
  // round trip.
  EXPECT_FALSE(read->screenshotOffered);
  EXPECT_TRUE(read->copyOffered);
  EXPECT_EQ(read->supportLink, request.supportLink);
  EXPECT_EQ(read->initialPage, 4);
  EXPECT_EQ(read->afterErrorAction, 2);
  EXPECT_EQ(read->autoCloseSeconds, -7);
  EXPECT_EQ(read->placementFile, request.placementFile);
  const ReportPagesData& pages = read->pages;
  EXPECT_EQ(pages.tabTexts, request.pages.tabTexts);
  EXPECT_EQ(pages.generalText, request.pages.generalText);
  ASSERT_EQ(pages.callStack.columns.size(), 2U);
  EXPECT_TRUE(pages.callStack.columns[1].rightAligned);
  ASSERT_EQ(pages.callStack.rows.size(), 2U);
  EXPECT_EQ(pages.callStack.rows[0].headerText, "Main thread ID: 42");
  EXPECT_EQ(pages.callStack.rows[0].headerColourKind, 3);
  EXPECT_EQ(pages.callStack.rows[1].icon, ListIcon::kNone);
  EXPECT_EQ(pages.callStack.rows[1].cells, request.pages.callStack.rows[1].cells);
  EXPECT_EQ(pages.callStack.rows[1].location.line, 12);
  // location.offset is never set on the row, so the decoded value must be its default of -1.
  EXPECT_EQ(pages.callStack.rows[1].location.offset, -1);
  // The fractional part of the date checks that the double is carried exactly, not rounded to a
  // whole number.
  EXPECT_EQ(pages.callStack.rows[1].location.compilationDate, 46001.5);
  EXPECT_EQ(pages.modules.columnSet, TColumnSet::kModules);
  EXPECT_EQ(pages.initialPage, 5);
  EXPECT_EQ(pages.fonts.charset, 204);

  TDialogResult result;
  result.effectiveMode = 3;
  result.copyChoice = true;
  result.actionRequested = true;
  result.email = "ana@lab.example";
  result.reproduceText = "abri\r\nfechei";
  const std::optional<TDialogResult> back = decodeResult(encodeResult(result));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->effectiveMode, 3);
  // sendChoice is left at its default, so false must come back.
  EXPECT_FALSE(back->sendChoice);
  EXPECT_TRUE(back->copyChoice);
  EXPECT_TRUE(back->actionRequested);
  EXPECT_EQ(back->email, result.email);
  EXPECT_EQ(back->reproduceText, result.reproduceText);
}

TEST(DialogMessages, DamagedRequestsAreRefused) {
  const std::string good = encodeRequest(sampleRequest());
  std::string unknownKind = good;
  // Byte 0 is taken as the kind, and 9 is meant to be a kind the decoder does not know.
  unknownKind[0] = 9;
  std::string hugeCount = good;
  // Bytes 1 to 4 are overwritten with a count far larger than the bytes that follow, which the
  // decoder must refuse.
  hugeCount.replace(1, 4, "\xff\xff\xff\x7f");
  struct Case {
    const char* name;
    std::string bytes;
  };
  // The one-byte-too-many case shows that decoding must use up exactly the given bytes, not merely
  // enough of them.
  const Case cases[] = {
      {"empty", ""},
      {"cut short", good.substr(0, good.size() / 2)},
      {"one byte missing", good.substr(0, good.size() - 1)},
      {"one byte too many", good + "x"},
      {"unknown kind", unknownKind},
      {"text count beyond the bytes", hugeCount},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(decodeRequest(c.bytes).has_value());
  }
  // A single byte is too short to be a whole result.
  EXPECT_FALSE(decodeResult("\x01").has_value());
}

class DialogChannel : public ::testing::Test {
 protected:
  // socketpair gives two connected stream ends; ends_[0] is used for reading and ends_[1] for
  // writing.
  void SetUp() override { ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends_), 0); }

  int ends_[2] = {-1, -1};
};

TEST_F(DialogChannel, FramesArriveWholeAndInOrderEvenWhenWrittenInPieces) {
  TDialogChannel reader(ends_[0]);
  TDialogChannel writer(ends_[1]);
  const std::string big(200000, 'z');
  ASSERT_TRUE(writer.send(TMessageType::kProgressText, "a enviar"));
  // The reader must put this 200000-byte payload back together into one frame, between the frames
  // sent before and after it.
  ASSERT_TRUE(writer.send(TMessageType::kProgressText, big));
  ASSERT_TRUE(writer.send(TMessageType::kProgressEnd, {}));
  TDialogFrame frame;
  // As used here, -1 ms waits until a frame arrives or the channel closes, while the 0 ms call
  // below only polls and returns kTimeout when nothing is queued.
  ASSERT_EQ(reader.receive(frame, std::chrono::milliseconds(-1)), TReceiveStatus::kFrame);
  EXPECT_EQ(frame.type, TMessageType::kProgressText);
  EXPECT_EQ(frame.payload, "a enviar");
  ASSERT_EQ(reader.receive(frame, std::chrono::milliseconds(-1)), TReceiveStatus::kFrame);
  EXPECT_EQ(frame.payload, big);
  ASSERT_EQ(reader.receive(frame, std::chrono::milliseconds(-1)), TReceiveStatus::kFrame);
  EXPECT_EQ(frame.type, TMessageType::kProgressEnd);
  EXPECT_EQ(reader.receive(frame, std::chrono::milliseconds(0)), TReceiveStatus::kTimeout);
}

TEST_F(DialogChannel, PeerGoneOrInsaneLengthClosesTheChannel) {
  TDialogChannel reader(ends_[0]);
  {
    // A half frame, then the peer goes away.
    TWireWriter header;
    // These five bytes are a 4-byte length and a 1-byte type; the length of 10 is never followed
    // by a payload.
    header.putU32(10);
    header.putU8(static_cast<std::uint8_t>(TMessageType::kShown));
    ASSERT_EQ(write(ends_[1], header.bytes().data(), header.bytes().size()), 5);
    close(ends_[1]);
  }
  TDialogFrame frame;
  // The peer closing in the middle of a frame gives kClosed, not a partial frame, and from then on
  // sending also fails.
  EXPECT_EQ(reader.receive(frame, std::chrono::milliseconds(-1)), TReceiveStatus::kClosed);
  EXPECT_FALSE(reader.send(TMessageType::kShown, {}));

  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  TDialogChannel second(pair[0]);
  TWireWriter huge;
  // pair[1] stays open until after the receive, so kClosed here comes from refusing the length
  // itself, not from the peer going away.
  huge.putU32(0x7fffffff);
  ASSERT_EQ(write(pair[1], huge.bytes().data(), 4), 4);
  EXPECT_EQ(second.receive(frame, std::chrono::milliseconds(-1)), TReceiveStatus::kClosed);
  close(pair[1]);
}

}  // namespace
}  // namespace zentralog
