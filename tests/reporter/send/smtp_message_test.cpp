// The sender's forms, the Base64 lines of a file and the message text of direct SMTP.
#include "reporter/send/smtp_message.h"

#include <gtest/gtest.h>

#include "tests/support/scoped_temp_folder.h"

namespace zentralog {
namespace {

// In these cases, a bare address gets the owner name quoted in front of it. A quoted name is kept,
// and the envelope takes only the bracketed address. An unquoted name is kept whole in both forms.
// The trailing CRLF becomes one space, which stays in both forms.
TEST(SmtpSender, BareAddressGetsTheOwnerQuotedNameQuotedAddressStays) {
  const struct {
    const char* smtpFrom;
    const char* display;
    const char* envelope;
  } cases[] = {
      {"lab@x.test", "\"Ana Lima\" <lab@x.test>", "lab@x.test"},
      {"\"Lab\" <lab@x.test>", "\"Lab\" <lab@x.test>", "lab@x.test"},
      {"Lab <lab@x.test>", "Lab <lab@x.test>", "Lab <lab@x.test>"},
      {"lab@x.test\r\n", "\"Ana Lima\" <lab@x.test >", "lab@x.test "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.smtpFrom);
    const TSmtpSender sender = smtpSenderOf(c.smtpFrom, "Ana Lima");
    EXPECT_EQ(sender.displayForm, c.display);
    EXPECT_EQ(sender.envelope, c.envelope);
  }
}

TEST(EncodeFileLines, EightyCharacterLines) {
  const zltest::ScopedTempFolder folder;
  // 60 bytes give exactly 80 Base64 characters: one full line with its own line end.
  EXPECT_EQ(EncodeFileLines(folder.write("a.bin", std::string(60, '\0')).string()),
            std::string(80, 'A') + "\r\n");
  // With 61 bytes, the first 60 fill an 80-character line ended by CRLF. The last byte becomes 4
  // padded characters with no line end, 86 characters in all.
  const std::string lines = EncodeFileLines(folder.write("b.bin", std::string(61, 'z')).string());
  EXPECT_EQ(lines.find("\r\n"), 80u);
  EXPECT_EQ(lines.size(), 80u + 2u + 4u);
  // A missing file gives an empty string.
  EXPECT_EQ(EncodeFileLines((folder / "missing").string()), "");
}

TEST(BuildMimeBody, MissingAndBlankFilesAddNoPart) {
  const zltest::ScopedTempFolder folder;
  const std::string shot = folder.write("Screenshot.png", "png").string();
  // Only the existing file becomes a part. The missing zip and the blank path add nothing.
  const std::string body = BuildMimeBody(
      "corpo", {{shot, "Shot__PC.png"}, {(folder / "gone.zip").string(), "gone.zip"}, {"  ", "x"}});
  // The expected body has the text part as 7bit, then the attachment with a type taken from its
  // .png name. Its name and filename are the given display name, followed by its Base64 content
  // and the closing boundary with its trailing --.
  EXPECT_EQ(body,
            "This is a multi-part message in MIME format\r\n\r\n--=_xcjvnxkbhvfkxzhfdbvzldjhfv\r\n"
            "Content-Type: text/plain\r\nContent-Transfer-Encoding: 7bit\r\n\r\ncorpo\r\n"
            "\r\n--=_xcjvnxkbhvfkxzhfdbvzldjhfv\r\nContent-Type: image/png;\r\n"
            "        name=\"Shot__PC.png\"\r\nContent-Transfer-Encoding: base64\r\n"
            "Content-Disposition: attachment;\r\n        filename=\"Shot__PC.png\"\r\n\r\n"
            "cG5n\r\n--=_xcjvnxkbhvfkxzhfdbvzldjhfv--\r\n");
}

TEST(SmtpMessageText, HeadersThenBodyWithLeadingDotsDoubled) {
  TSmtpMessageFields fields;
  fields.date = "Sun, 3 Mar 2024 09:05:07 +0000";
  fields.from = "\"Ana\" <a@x.test>";
  fields.subject = "Erro\r\n\tgrave";
  fields.recipient = "b@x.test";
  // The Message-ID is built from tickCount.
  fields.tickCount = 42;
  // Each dot at the start of a line gets another dot, so ".." becomes "...". A line holding a lone
  // dot ends the message.
  EXPECT_EQ(SmtpMessageText(fields, "linha\r\n.ponto\r\n..\r\n"),
            "Date: Sun, 3 Mar 2024 09:05:07 +0000\r\nFrom: \"Ana\" <a@x.test>\r\n"
            "Subject: Erro grave\r\nTo: <b@x.test>\r\n"
            "Content-Type: multipart/mixed; boundary=\"=_xcjvnxkbhvfkxzhfdbvzldjhfv\";\r\n"
            "MIME-Version: 1.0\r\nMessage-ID: <42@zentralog.invalid>\r\n\r\n"
            "linha\r\n..ponto\r\n...\r\n.\r\n");
}

}  // namespace
}  // namespace zentralog
