/*
 * Serves the log subcommand over a TLogFile opened read-only: the whole text, one entry or the
 * last one, one item of an entry, the entry count, or the XML export. logCommand checks the
 * action, the argument count and, for field, the item key before it touches the file. It then
 * opens the log and refuses a file that yields no entries but is larger than an empty log can be.
 * Entry and item text is written with CR LF reduced to LF, while the XML document is written as
 * produced.
 */
#include "zlog_log.h"

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "reporter/attach/log_xml_export.h"
#include "reporter/log/log_file.h"
#include "tools/zlbuild/input_file.h"

namespace zlog {

namespace {

constexpr const char* kUsage =
    "usage: zlog log show FILE [N | --last] | zlog log field FILE N KEY | zlog log count FILE"
    " | zlog log xml FILE [--password TEXT]";

// A file of this size or less holds no entry and may still be a log.
constexpr std::uintmax_t kLargestEmptyLog = 5;

int usage(std::FILE* err) {
  std::fprintf(err, "%s\n", kUsage);
  return EXIT_FAILURE;
}

// Writes `text` with its CR LF line breaks as LF.
void writeText(std::FILE* out, std::string_view text) {
  std::string plain;
  plain.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only a CR directly before an LF is dropped; a lone CR is kept.
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
      plain += text[i];
    }
  }
  std::fwrite(plain.data(), 1, plain.size(), out);
}

// The 0-based index of entry number `text` (from 1); false when it is not one of the log's.
bool entryIndex(std::string_view text, const zentralog::TLogFile& log, int& index) {
  // from_chars must consume the whole text, so "3x", "+3" and "" fail; numbers count from 1, so
  // "1" gives index 0, and "0" or a number above the count fails.
  int number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size() || number < 1 ||
      static_cast<std::size_t>(number) > log.count()) {
    return false;
  }
  index = number - 1;
  return true;
}

// Whether `key` is an item number: digits, ".", digits ("2.8").
bool isItemKey(std::string_view key) {
  // Only the first dot splits the key, so "2.8" passes while "2.8.1", ".8" and "2." fail.
  const std::size_t dot = key.find('.');
  const auto digits = [](std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
  };
  return dot != std::string_view::npos && digits(key.substr(0, dot)) && digits(key.substr(dot + 1));
}

}  // namespace

int logCommand(std::span<char*> args, std::FILE* out, std::FILE* err) {
  if (args.size() < 2) {
    return usage(err);
  }
  const std::string_view action = args[0];
  const std::string path = args[1];
  // Each action has fixed argument counts; for show the third argument may be anything here, and
  // "--last" or entryIndex decides later.
  const bool known =
      (action == "show" && args.size() <= 3) || (action == "field" && args.size() == 4) ||
      (action == "count" && args.size() == 2) ||
      (action == "xml" &&
       (args.size() == 2 || (args.size() == 4 && std::string_view(args[2]) == "--password")));
  if (!known) {
    return usage(err);
  }
  if (action == "field" && !isItemKey(args[3])) {
    std::fprintf(err, "zlog log: '%s' is not an item number such as 2.7\n", args[3]);
    return EXIT_FAILURE;
  }
  std::string error;
  if (!zlbuild::checkInputFile(path, error)) {
    std::fprintf(err, "zlog log: %s\n", error.c_str());
    return EXIT_FAILURE;
  }
  zentralog::TLogFile log;
  if (!log.openExactly(path, /*readOnly=*/true)) {
    std::fprintf(err, "zlog log: %s\n", log.lastError().c_str());
    return EXIT_FAILURE;
  }
  // A text that holds no entry at all is another kind of file (or an empty log).
  std::error_code sizeError;
  // The error_code overload of file_size returns the largest value when the size cannot be read,
  // so such a file is refused as well.
  if (log.count() == 0 && std::filesystem::file_size(path, sizeError) > kLargestEmptyLog) {
    std::fprintf(err, "zlog log: %s is not a log file: it holds no report entry\n", path.c_str());
    return EXIT_FAILURE;
  }
  if (action == "xml") {
    // Without --password the export uses an empty password.
    log.setPassword(args.size() == 4 ? args[3] : "");
    const std::string document = zentralog::logXmlDocument(log);
    std::fwrite(document.data(), 1, document.size(), out);
    return EXIT_SUCCESS;
  }
  if (action == "count") {
    std::fprintf(out, "%zu\n", log.count());
    return EXIT_SUCCESS;
  }
  if (action == "show" && args.size() == 2) {
    writeText(out, log.wholeText());
    return EXIT_SUCCESS;
  }
  if (action == "show" && std::string_view(args[2]) == "--last") {
    // An empty log prints nothing and still succeeds.
    if (log.count() > 0) {
      writeText(out, log.entry(log.count() - 1));
    }
    return EXIT_SUCCESS;
  }
  int index = 0;
  if (!entryIndex(args[2], log, index)) {
    std::fprintf(err, "zlog log: no entry %s in %s (it holds %zu)\n", args[2], path.c_str(),
                 log.count());
    return EXIT_FAILURE;
  }
  if (action == "show") {
    writeText(out, log.entry(static_cast<std::size_t>(index)));
    return EXIT_SUCCESS;
  }
  // GetField takes the item key and the 0-based entry index; a newline ends the printed value.
  writeText(out, log.GetField(args[3], index));
  std::fputc('\n', out);
  return EXIT_SUCCESS;
}

int runLog(std::span<char*> args) {
  return logCommand(args, stdout, stderr);
}

}  // namespace zlog
