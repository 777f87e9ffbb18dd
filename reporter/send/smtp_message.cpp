/*
 * Builds the text of an SMTP message. smtpSenderOf derives the From header and envelope address.
 * BuildMimeBody wraps the body and the Base64-encoded attachments in multipart/mixed parts
 * separated by kMimeBoundary. SmtpMessageText prepends the headers, dot-stuffs the body and ends
 * it with the DATA terminator.
 */
#include "reporter/send/smtp_message.h"

#include <filesystem>

#include "reporter/send/mail_texts.h"
#include "reporter/support/ascii_case.h"
#include "reporter/support/base64.h"
#include "reporter/support/whole_file.h"

namespace zentralog {

namespace {

constexpr std::size_t kBase64Line = 80;

std::string boundaryLine() {
  return "--" + std::string(kMimeBoundary);
}

bool isBlankPath(std::string_view path) {
  return path.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

}  // namespace

TSmtpSender smtpSenderOf(std::string_view smtpFrom, std::string_view ownerName) {
  TSmtpSender sender;
  // A value holding a quote or "<" is taken as an already formed display address; a bare address
  // is wrapped with the owner's name.
  if (smtpFrom.find_first_of("\"<") != std::string_view::npos) {
    sender.displayForm = StripControls(smtpFrom);
  } else {
    sender.displayForm = "\"" + std::string(ownerName) + "\" <" + StripControls(smtpFrom) + ">";
  }
  const std::size_t opening = sender.displayForm.find("\" <");
  if (opening != std::string::npos && sender.displayForm.size() > opening + 3) {
    sender.envelope =
        sender.displayForm.substr(opening + 3, sender.displayForm.size() - opening - 4);
  } else {
    sender.envelope = sender.displayForm;
  }
  return sender;
}

std::string EncodeFileLines(const std::string& path) {
  const std::optional<std::vector<std::uint8_t>> bytes =
      readWholeFile<std::vector<std::uint8_t>>(path);
  if (!bytes) {
    return {};
  }
  const std::string encoded = EncodeBase64(*bytes);
  std::string lines;
  lines.reserve(encoded.size() + encoded.size() / kBase64Line * 2);
  std::size_t offset = 0;
  // Each full 80-character line ends with CRLF and any remainder is appended bare, so 200 encoded
  // characters become lines of 80, 80 and 40.
  for (; offset + kBase64Line <= encoded.size(); offset += kBase64Line) {
    lines.append(encoded, offset, kBase64Line);
    lines += "\r\n";
  }
  lines.append(encoded, offset);
  return lines;
}

std::string BuildAttachmentPart(const TMailFile& file) {
  std::error_code error;
  // An unusable attachment contributes nothing, so it drops out of the message silently.
  if (isBlankPath(file.path) || !std::filesystem::is_regular_file(file.path, error)) {
    return {};
  }
  const std::string extension = std::filesystem::path(file.path).extension().string();
  const std::string type =
      equalsIgnoringCase(extension, ".png") ? "image/png" : "application/octet-stream";
  return "\r\n" + boundaryLine() + "\r\nContent-Type: " + type + ";\r\n        name=\"" +
         file.name +
         "\"\r\nContent-Transfer-Encoding: base64\r\nContent-Disposition: "
         "attachment;\r\n        filename=\"" +
         file.name + "\"\r\n\r\n" + EncodeFileLines(file.path) + "\r\n";
}

std::string BuildMimeBody(std::string_view body, const std::vector<TMailFile>& files) {
  std::string text = "This is a multi-part message in MIME format\r\n\r\n" + boundaryLine() +
                     "\r\nContent-Type: text/plain\r\nContent-Transfer-Encoding: 7bit\r\n\r\n";
  text += body;
  text += "\r\n";
  for (const TMailFile& file : files) {
    text += BuildAttachmentPart(file);
  }
  // The closing delimiter ends with "--"; with no attachments it follows the body's line end
  // directly.
  text += boundaryLine() + "--\r\n";
  return text;
}

std::string SmtpMessageText(const TSmtpMessageFields& fields, std::string_view mimeBody) {
  std::string text =
      "Date: " + fields.date + "\r\nFrom: " + fields.from +
      "\r\nSubject: " + StripControls(fields.subject) + "\r\nTo: <" +
      StripControls(fields.recipient) + ">\r\nContent-Type: multipart/mixed; boundary=\"" +
      std::string(kMimeBoundary) + "\";\r\nMIME-Version: 1.0\r\nMessage-ID: <" +
      std::to_string(fields.tickCount) + "@" + std::string(kMessageIdDomain) + ">\r\n\r\n";
  text.reserve(text.size() + mimeBody.size() + 16);
  bool lineStart = true;
  for (const char c : mimeBody) {
    // Any line starting with "." gets a second one so the server does not take it for the end of
    // the data; the very first character counts as a line start.
    if (lineStart && c == '.') {
      text += '.';
    }
    text += c;
    lineStart = c == '\n';
  }
  // A final CRLF is ensured so that the "." terminator stands on a line of its own.
  if (!lineStart) {
    text += "\r\n";
  }
  text += ".\r\n";
  return text;
}

}  // namespace zentralog
