// The text of the message that direct SMTP delivery sends to one recipient: the sender's
// forms, the headers and the MIME body with its attachment parts.
#ifndef REPORTER_SEND_SMTP_MESSAGE_H_
#define REPORTER_SEND_SMTP_MESSAGE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zentralog {

inline constexpr std::string_view kMimeBoundary = "=_xcjvnxkbhvfkxzhfdbvzldjhfv";
// The domain after "@" in the Message-ID.
inline constexpr std::string_view kMessageIdDomain = "zentralog.invalid";

// A file that travels with a message, and the name it is attached under.
struct TMailFile {
  std::string path;
  std::string name;
};

struct TSmtpSender {
  // The From header's value.
  std::string displayForm;
  // The address of the MAIL FROM command.
  std::string envelope;
};

// `smtpFrom` as it stands when it holds a double quote or "<", else the owner's name in
// double quotes and the address in angle brackets; the envelope is the address between the
// brackets of a "\"name\" <address>" form, else the whole display form.
TSmtpSender smtpSenderOf(std::string_view smtpFrom, std::string_view ownerName);

// The file's bytes in Base64 cut into lines of 80 characters, each full line followed by
// CR LF. Empty when the file cannot be read.
std::string EncodeFileLines(const std::string& path);

// The MIME part of one file; empty when the trimmed path is empty or the file does not
// exist. "image/png" for a ".png" file, else "application/octet-stream".
std::string BuildAttachmentPart(const TMailFile& file);

// The multipart body: the text part with `body`, then a part per existing file.
std::string BuildMimeBody(std::string_view body, const std::vector<TMailFile>& files);

struct TSmtpMessageFields {
  std::string date;
  std::string from;
  std::string subject;
  std::string recipient;
  std::uint64_t tickCount = 0;
};

// The DATA text: headers, an empty line, `mimeBody` and the line "." that ends it. A line of
// the body that starts with "." gets a second one, so that it cannot end the data early.
std::string SmtpMessageText(const TSmtpMessageFields& fields, std::string_view mimeBody);

}  // namespace zentralog

#endif  // REPORTER_SEND_SMTP_MESSAGE_H_
