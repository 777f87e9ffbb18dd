/*
 * Turns the entries of a stored bug-report log into XML: findEntrySections cuts each entry into
 * sections, and each section is parsed by "|" fields or fixed columns into TXMLItem children of a
 * Log element. Call-stack names that the report stores enciphered are deciphered when the log has
 * a password, falling back to the stored texts when that gives no plain names. logXmlDocument
 * indents every entry inside a Doc element, ExportLogXml writes it to a file, and WriteXmlCopy
 * first builds the log from a temporary copy or from one entry's text.
 */
#include "reporter/attach/log_xml_export.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "reporter/attach/log_entry_sections.h"
#include "reporter/attach/temporary_files.h"
#include "reporter/attach/xml_item.h"
#include "reporter/config/cipher.h"
#include "reporter/log/log_file.h"
#include "reporter/log/log_text.h"
#include "reporter/support/base64.h"
#include "reporter/support/replace_all.h"
#include "reporter/support/whole_file.h"

namespace zentralog {
namespace {

constexpr auto npos = std::string_view::npos;

// A part of `text` that is clipped to it: empty when `from` is past the end.
std::string_view columns(std::string_view text, std::size_t from, std::size_t to) {
  // substr already clips the length, so only a start past the end needs the check; a `to` of npos
  // reads to the end.
  return from >= text.size() ? std::string_view() : text.substr(from, to - from);
}

// A table line cut at "|" into trimmed fields: leading "|" skipped, an empty last field
// dropped.
std::vector<std::string> fieldsOf(std::string_view line) {
  // Leading bars are skipped and fields are cut at each bar: "| a | b |" gives "a" and "b", the
  // empty field after the last bar being dropped.
  while (!line.empty() && line.front() == '|') {
    line.remove_prefix(1);
  }
  std::vector<std::string> fields;
  for (;;) {
    const std::size_t bar = line.find('|');
    fields.emplace_back(trimmed(line.substr(0, bar)));
    if (bar == npos) {
      break;
    }
    line.remove_prefix(bar + 1);
  }
  // An empty field anywhere else stays, so later columns keep their index.
  if (!fields.empty() && fields.back().empty()) {
    fields.pop_back();
  }
  return fields;
}

// The table's lines from the fourth to the second-to-last, separators left out.
std::vector<std::vector<std::string>> tableRows(std::string_view table) {
  const std::vector<std::string_view> lines = splitLines(table);
  std::vector<std::vector<std::string>> rows;
  for (std::size_t i = 3; i + 1 < lines.size(); ++i) {
    if (!lines[i].starts_with("|-")) {
      rows.push_back(fieldsOf(lines[i]));
    }
  }
  return rows;
}

// A short row gives an empty string for a missing column instead of reading past the vector.
const std::string& field(const std::vector<std::string>& fields, std::size_t index) {
  static const std::string kNone;
  return index < fields.size() ? fields[index] : kNone;
}

// ---- General ----

std::string cleanedValue(std::string value) {
  // A line holding only "." becomes empty, also at the start and end: ".\r\nA\r\n." turns into
  // "\r\nA\r\n".
  if (value.starts_with(".\r\n")) {
    value.erase(0, 1);
  }
  if (value.ends_with("\r\n.")) {
    value.pop_back();
  }
  replaceAll(value, ":_", ": ");
  replaceAll(value, "\n.\r", "\n\r");
  return value;
}

// Reads the general section as groups: after an empty line the next line is a caption, followed by
// an underline, and opens a Group; a line with ": " or a final ":" starts an item, and other lines
// continue the open item's value. Items become Line children of their group.
class GeneralBuilder {
 public:
  explicit GeneralBuilder(TXMLItem& general) : general_(general) {}

  void build(std::string_view text) {
    const std::vector<std::string_view> lines = splitLines(text);
    bool captionNext = true;
    for (std::size_t i = 2; i < lines.size(); ++i) {
      const std::string_view line = lines[i];
      if (trimmed(line).empty()) {
        finishItem();
        captionNext = true;
        continue;
      }
      if (captionNext) {
        finishItem();
        group_ = &general_.AddChild("Group");
        groupLabel_ = std::string(line.ends_with(':') ? line.substr(0, line.size() - 1) : line);
        groupHasItem_ = false;
        captionNext = false;
        ++i;  // the underline
        continue;
      }
      readLine(trimmed(line));
    }
    finishItem();
  }

 private:
  void readLine(std::string_view line) {
    const std::size_t separator = line.find(": ");
    if (separator == npos && !line.ends_with(':')) {
      if (item_) {
        item_->value += "\r\n";
        item_->value += line;
      }
      return;
    }
    finishItem();
    const std::size_t space = line.find(' ');
    Item item;
    item.number = std::string(line.substr(0, space));
    // "1.2 Date: today" gives number "1.2", label "Date" and value "today"; a line ending in ":"
    // has an empty value, and the label is empty when no space comes before the separator.
    const std::size_t labelEnd = separator != npos ? separator : line.size() - 1;
    item.label = space == npos || space >= labelEnd
                     ? std::string()
                     : std::string(trimmed(line.substr(space + 1, labelEnd - space - 1)));
    item.value = separator != npos ? std::string(line.substr(separator + 2)) : std::string();
    // Added once, with the first item: the group's ID is that item's number up to its first dot,
    // so "1.2" gives "1".
    if (group_ != nullptr && !groupHasItem_) {
      group_->AddAttribute("ID", item.number.substr(0, item.number.find('.')));
      group_->AddAttribute("Label", groupLabel_);
      groupHasItem_ = true;
    }
    item_ = std::move(item);
  }

  // Called before each new item or caption and at the end, so continuation lines have been
  // gathered into the value first.
  void finishItem() {
    if (!item_) {
      return;
    }
    TXMLItem& line = (group_ != nullptr ? *group_ : general_).AddChild("Line");
    line.AddAttribute("ID", item_->number);
    line.AddAttribute("Label", item_->label);
    line.AddAttribute("Value", cleanedValue(std::move(item_->value)));
    item_.reset();
  }

  struct Item {
    std::string number;
    std::string label;
    std::string value;
  };

  TXMLItem& general_;
  TXMLItem* group_ = nullptr;
  std::string groupLabel_;
  bool groupHasItem_ = false;
  std::optional<Item> item_;
};

// ---- Call stack ----

bool isNameText(std::string_view text) {
  // An empty text passes, so an empty class or procedure does not reject a row.
  return std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '@' || c == '.';
  });
}

std::string deciphered(std::string_view base64, const CipherKey& key) {
  std::vector<std::uint8_t> bytes = DecodeBase64(base64);
  decipherBytes(key, bytes);
  return {bytes.begin(), bytes.end()};
}

struct RowNames {
  std::string unit;
  std::string className;
  std::string procedure;
};

// Names that a report shows undeciphered ("?" and Base64), deciphered with the password;
// the stored texts when any result is not a plain name.
RowNames decipheredNames(const RowNames& stored, const std::optional<CipherKey>& key) {
  // Only a unit made of "?", a type letter and Base64 is deciphered, and only with a key;
  // otherwise the names come back unchanged.
  if (!key || !stored.unit.starts_with('?') || stored.unit.size() < 2) {
    return stored;
  }
  RowNames names = stored;
  names.unit = deciphered(std::string_view(stored.unit).substr(2), *key);
  if (names.unit.find('.') == std::string::npos) {
    // A unit without an extension gets ".pas" when the stored type letter is "p", else ".cpp".
    names.unit += stored.unit[1] == 'p' ? ".pas" : ".cpp";
  }
  if (stored.procedure.starts_with('?')) {
    names.procedure = deciphered(std::string_view(stored.procedure).substr(1), *key);
    // A deciphered "Class.Proc" supplies the class as well, and the stored class is then left
    // undeciphered.
    const std::size_t dot = names.procedure.find('.');
    if (dot != std::string::npos) {
      names.className = names.procedure.substr(0, dot);
      names.procedure.erase(0, dot + 1);
    } else if (stored.className.starts_with('?')) {
      names.className = deciphered(std::string_view(stored.className).substr(1), *key);
    }
  } else if (stored.className.starts_with('?')) {
    names.className = deciphered(std::string_view(stored.className).substr(1), *key);
  }
  // One part that is not a plain name sends the whole row back to its stored texts.
  if (!isNameText(names.unit) || !isNameText(names.className) || !isNameText(names.procedure)) {
    return stored;
  }
  return names;
}

// The text after ": " is cut at ";", and the values follow "=" in the first three parts; any
// fourth part marks the main thread, so "Thread: ID=12; Priority=0; Class=A; Main" gives 12, 0, A
// and True.
void addThreadAttributes(TXMLItem& thread, std::string_view title) {
  const std::size_t colon = title.find(": ");
  std::string_view rest = colon == npos ? std::string_view() : title.substr(colon + 2);
  std::vector<std::string> parts;
  while (!rest.empty()) {
    const std::size_t semicolon = rest.find(';');
    parts.emplace_back(trimmed(rest.substr(0, semicolon)));
    rest = semicolon == npos ? std::string_view() : rest.substr(semicolon + 1);
  }
  const auto afterEquals = [&](std::size_t index) {
    const std::string& part = field(parts, index);
    const std::size_t equals = part.find('=');
    return equals == std::string::npos ? std::string() : part.substr(equals + 1);
  };
  thread.AddAttribute("ID", afterEquals(0));
  thread.AddAttribute("Priority", afterEquals(1));
  thread.AddAttribute("Class", afterEquals(2));
  thread.AddAttribute("MainThread", parts.size() >= 4 ? "True" : "False");
}

void addStackRow(TXMLItem& thread, const std::vector<std::string>& fields,
                 const std::optional<CipherKey>& key) {
  // The caller passes only rows of six or more fields, so indices 0 to 5 exist.
  RowNames names = decipheredNames({fields[2], fields[3], fields[4]}, key);
  if (names.procedure.starts_with('@')) {
    names.procedure[0] = '_';
  }
  const std::string& lineField = fields[5];
  // "42[7]" gives Number "42" and Offset "7"; without a bracket the whole field is the number.
  const std::size_t bracket = lineField.find('[');
  std::string number = lineField;
  std::string offset;
  if (bracket != std::string::npos) {
    number = lineField.substr(0, bracket);
    const std::size_t close = lineField.find(']', bracket);
    offset = lineField.substr(bracket + 1,
                              close == std::string::npos ? std::string::npos : close - bracket - 1);
  }
  TXMLItem& row = thread.AddChild("Line");
  row.AddAttribute("Address", fields[0]);
  row.AddAttribute("Module", fields[1]);
  row.AddAttribute("Unit", names.unit);
  row.AddAttribute("Class", names.className);
  row.AddAttribute("Procedure", names.procedure);
  row.AddAttribute("Number", number);
  row.AddAttribute("Offset", offset);
}

// Frames (rows of six or more fields) go to the current element, and shorter rows with a first
// field are thread titles. The first title opens an ExceptionThread, a title after an empty row a
// RunningThread, and a title right after frames a CallingThread inside the last of those; a title
// straight after a title adds its attributes to the same element.
void buildCallStack(TXMLItem& callStack, std::string_view table, bool before5,
                    const std::optional<CipherKey>& key) {
  TXMLItem* thread = nullptr;
  TXMLItem* current = nullptr;
  // Before version 5.0 the ExceptionThread exists from the start, so frames or a first title go
  // into it.
  if (before5) {
    thread = current = &callStack.AddChild("ExceptionThread");
  }
  bool emptyBefore = false;
  bool rowsBefore = false;
  for (const std::vector<std::string>& fields : tableRows(table)) {
    if (fields.size() >= 6) {
      if (current == nullptr) {
        thread = current = &callStack.AddChild("ExceptionThread");
      }
      addStackRow(*current, fields, key);
      rowsBefore = true;
      emptyBefore = false;
      continue;
    }
    // Such a row only marks that the next title opens a RunningThread.
    if (fields.empty() || fields[0].empty()) {
      emptyBefore = true;
      continue;
    }
    if (thread == nullptr || emptyBefore) {
      thread = current =
          &callStack.AddChild(thread == nullptr ? "ExceptionThread" : "RunningThread");
    } else if (rowsBefore) {
      current = &thread->AddChild("CallingThread");
    }
    addThreadAttributes(*current, fields[0]);
    emptyBefore = false;
    rowsBefore = false;
  }
}

// ---- Modules, processes, assembler, processor ----

void buildModules(TXMLItem& modules, std::string_view table) {
  // Seven or more fields put Modified before Path; otherwise the sixth field is the path.
  for (const std::vector<std::string>& fields : tableRows(table)) {
    TXMLItem& module = modules.AddChild("Module");
    static constexpr const char* kFirst[] = {"Handle", "Name", "Description", "Version", "Size"};
    for (std::size_t i = 0; i < 5; ++i) {
      module.AddAttribute(kFirst[i], field(fields, i));
    }
    if (fields.size() >= 7) {
      module.AddAttribute("Modified", fields[5]);
      module.AddAttribute("Path", fields[6]);
    } else {
      module.AddAttribute("Path", field(fields, 5));
    }
  }
}

// Missing columns give empty attributes; extra ones are ignored.
void buildProcesses(TXMLItem& processes, std::string_view table) {
  static constexpr const char* kNames[] = {"ID",     "Name",     "Description", "Version",
                                           "Memory", "Priority", "Threads",     "Path"};
  for (const std::vector<std::string>& fields : tableRows(table)) {
    TXMLItem& process = processes.AddChild("Process");
    for (std::size_t i = 0; i < 8; ++i) {
      process.AddAttribute(kNames[i], field(fields, i));
    }
  }
}

// Address texts of the stored layout: 16 hexadecimal digits, or 8 in reports of 32-bit
// programs (recognised by "EAX" as the first register).
std::size_t addressWidthOf(std::string_view cpuBlock) {
  return cpuBlock.find("\r\nEAX: ") != npos ? 8 : 16;
}

// A line starting with ";" is a comment only; otherwise the address is the first `width`
// characters, the command starts two characters after them, and a ";" in it begins the comment.
// With width 8, "004010A0  mov eax,1 ; set" gives "004010A0", "mov eax,1 " and " set".
void buildAssembler(TXMLItem& assembler, std::string_view listing, std::size_t width) {
  if (listing.empty()) {
    return;
  }
  for (const std::string_view raw : splitLines(listing)) {
    const std::string_view line = trimmed(raw);
    TXMLItem& row = assembler.AddChild("Line");
    if (line.starts_with(';')) {
      row.AddAttribute("Address", "");
      row.AddAttribute("Command", "");
      row.AddAttribute("Comment", line.substr(1));
      continue;
    }
    const std::string_view command = columns(line, width + 2, npos);
    const std::size_t semicolon = command.find(';');
    row.AddAttribute("Address", line.substr(0, width));
    row.AddAttribute("Command", command.substr(0, semicolon));
    row.AddAttribute("Comment",
                     semicolon == npos ? std::string_view() : command.substr(semicolon + 1));
  }
}

void buildCpu(TXMLItem& cpu, std::string_view block) {
  const std::size_t width = addressWidthOf(block);
  const std::vector<std::string_view> lines = splitLines(block);
  TXMLItem& registers = cpu.AddChild("Registers");
  // Column by column, as the i386 registers read: EAX EBX ECX EDX, then EDI ESI ESP EIP.
  const std::size_t step = width + 8;
  // With width 8 the step is 16: column 1 reads its name from 16 to 19 and its value from 21 to
  // 29.
  for (std::size_t column = 0; column < 8; ++column) {
    for (std::size_t i = 2; i < 6 && i < lines.size(); ++i) {
      const std::string_view name = trimmed(columns(lines[i], column * step, column * step + 3));
      const std::string_view value =
          columns(lines[i], column * step + 5, column * step + 5 + width);
      if (!name.empty() && !value.empty() && !value.starts_with("????")) {
        registers.AddAttribute(name, value);
      }
    }
  }
  TXMLItem& stack = cpu.AddChild("Stack");
  TXMLItem& dump = cpu.AddChild("MemoryDump");
  for (std::size_t i = 9; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    if (line.empty()) {
      continue;
    }
    TXMLItem& slot = stack.AddChild("Line");
    // With width 8 the slot reads 0 to 8 and 10 to 18, and the dump reads its address from 21 to
    // 29, 47 characters of bytes from 31 and 16 characters from 80.
    slot.AddAttribute("Address", columns(line, 0, width));
    slot.AddAttribute("Value", columns(line, width + 2, 2 * width + 2));
    TXMLItem& memory = dump.AddChild("Line");
    memory.AddAttribute("Address", columns(line, 2 * width + 5, 3 * width + 5));
    memory.AddAttribute("Bytes", columns(line, 3 * width + 7, 3 * width + 54));
    memory.AddAttribute("Chars", columns(line, 3 * width + 56, 3 * width + 72));
  }
}

}  // namespace

// Children follow a fixed order, with Processes and Assembler only from version 6.0 and
// HoToReproduce only before 5.0; versions compare as text, so "6.0.6" counts from "6.0".
std::string logEntryXml(std::string_view entry, std::string_view password) {
  const std::string version = EntryVersion(entry);
  const bool from6 = version >= "6.0";
  const bool before5 = version < "5.0";
  const TLogEntrySections sections = findEntrySections(entry);
  std::optional<CipherKey> key;
  if (!password.empty()) {
    key = cipherKeyFromPassword(password);
  }

  TXMLItem log("Log");
  log.AddAttribute("Version", version);
  GeneralBuilder(log.AddChild("General")).build(sections.general);
  buildCallStack(log.AddChild("CallStack"), sections.callStack, before5, key);
  buildModules(log.AddChild("Modules"), sections.modules);
  if (from6) {
    buildProcesses(log.AddChild("Processes"), sections.processes);
    buildAssembler(log.AddChild("Assembler"), sections.assembler, addressWidthOf(sections.cpu));
  }
  TXMLItem& cpu = log.AddChild("CPU");
  // The CPU element always appears but is filled only when the block holds "AX".
  if (sections.cpu.find("AX") != npos) {
    buildCpu(cpu, sections.cpu);
  }
  if (before5) {
    log.AddChild("HoToReproduce").AddAttribute("Text", sections.reproduce);
  }
  // The children come out two spaces deeper than the Log element, as the document wants.
  std::string text = log.Text();
  // logXmlDocument adds a line break after every line itself.
  if (text.ends_with("\r\n")) {
    text.resize(text.size() - 2);
  }
  return text;
}

std::string logXmlDocument(const TLogFile& log) {
  // A log without entries gives just the opening and closing Doc lines.
  std::string document = "<Doc>\r\n";
  for (std::size_t i = 0; i < log.count(); ++i) {
    const std::string entry = logEntryXml(log.entry(i), log.password());
    for (const std::string_view line : splitLines(entry)) {
      document += "  ";
      document += line;
      document += "\r\n";
    }
  }
  return document + "</Doc>";
}

bool ExportLogXml(const TLogFile& log, const std::string& path) {
  const std::string document = logXmlDocument(log);
  return writeWholeFile(
      path, std::span(reinterpret_cast<const std::uint8_t*>(document.data()), document.size()));
}

// Without a file name the given text becomes the only entry of a read-only log opened with an
// empty name; otherwise the temporary copy of the named log is opened exactly. The XML goes to the
// temporary path derived from the same name.
bool WriteXmlCopy(std::string_view logFileName, std::string_view wholeLogText,
                  std::string password) {
  TLogFile log;
  if (logFileName.empty()) {
    if (!log.OpenLog("", /*readOnly=*/true)) {
      return false;
    }
    log.AddEntry(wholeLogText, -1);
  } else if (!log.openExactly(logCopyTempPath(logFileName), /*readOnly=*/true)) {
    return false;
  }
  log.setPassword(std::move(password));
  return ExportLogXml(log, xmlCopyTempPath(logFileName));
}

}  // namespace zentralog
