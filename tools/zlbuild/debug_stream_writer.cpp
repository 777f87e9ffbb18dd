/*
 * Encodes a CodeLineRanges model as the debug-data stream: a run count, then for each run a unit
 * header followed by step records. The header holds the file name, the opening line, the code
 * start and size, and the unit's byte length. Each step gives the line change and code-offset
 * change from the previous range in the smallest record form that holds them (1, 2, 4 or 8 bytes),
 * optionally followed by a procedure name. Names are enciphered with a key derived from the
 * password. The byte length is written as a placeholder and patched once the unit's steps are
 * written.
 */
#include "tools/zlbuild/debug_stream_writer.h"

#include <algorithm>

#include "reporter/config/cipher.h"
#include "reporter/config/options_stream.h"
#include "reporter/support/file_name_part.h"

namespace zlbuild {

namespace {

// Names are cut to 127 bytes so that a part's length fits in seven bits, which leaves bit 7 free
// for chaining.
constexpr std::size_t kMaxNamePart = 127;
// These are the line changes and byte counts that the four-byte record holds; larger ones need
// several records or the escape.
constexpr std::int32_t kMaxFourByteLine = 32767;
constexpr std::int32_t kMinFourByteLine = -32768;
constexpr std::uint32_t kMaxFourByteCode = 0xFFF;
constexpr std::uint32_t kMaxEscapeCode = 0x10000;

class StreamWriter {
 public:
  explicit StreamWriter(std::string_view password)
      : key_(zentralog::cipherKeyFromPassword(password)) {}

  std::vector<std::uint8_t>& bytes() { return bytes_; }

  void u16(std::uint16_t value) { zentralog::OptionsStreamWriter(bytes_).putU16(value); }
  void u32(std::uint32_t value) { zentralog::OptionsStreamWriter(bytes_).putU32(value); }
  // The value is written low byte first into four bytes already reserved by u32.
  void patchU32(std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
      bytes_[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
  }

  // Parts after the first are chained through bit 7 of the previous part's length.
  void name(const std::vector<std::string_view>& parts) {
    for (std::size_t i = 0; i < parts.size(); ++i) {
      std::vector<std::uint8_t> stored(parts[i].begin(),
                                       parts[i].begin() + std::min(parts[i].size(), kMaxNamePart));
      zentralog::encipherBytes(key_, stored);
      const bool chained = i + 1 < parts.size();
      // Example: {"ns::Widget", "paint"} gives the byte 0x8A (length 10 with the chain bit), the
      // enciphered class, then 0x05 and the enciphered "paint".
      bytes_.push_back(static_cast<std::uint8_t>(stored.size() | (chained ? 0x80 : 0)));
      bytes_.insert(bytes_.end(), stored.begin(), stored.end());
    }
  }

  // One step, split into several records when it is too long for one; the procedure starts
  // with the last of them.
  void step(std::int32_t line, std::uint32_t code, const std::optional<ProcedureName>& procedure,
            std::string& lastClass) {
    while (code > kMaxEscapeCode) {
      escape(0, kMaxEscapeCode, false);
      code -= kMaxEscapeCode;
    }
    // Example: line +40000 with 16 bytes writes record(0, 16), then a four-byte step of +32767
    // lines with no code, then the real record of +7233 lines and 0 bytes.
    if (line > kMaxFourByteLine || line < kMinFourByteLine) {
      // The bytes belong to the old line: step over them first, then over the lines.
      if (code != 0) {
        record(0, code, false);
        code = 0;
      }
      while (line > kMaxFourByteLine || line < kMinFourByteLine) {
        const std::int32_t part = line > 0 ? kMaxFourByteLine : kMinFourByteLine;
        fourByte(part, 0, false);
        line -= part;
      }
    }
    record(line, code, procedure.has_value());
    // A class equal to the previous named procedure's class in this unit is written as an empty
    // first part. lastClass starts empty for each unit, and free functions leave it unchanged.
    if (procedure) {
      if (procedure->className.empty()) {
        name({procedure->name});
      } else if (procedure->className == lastClass) {
        name({"", procedure->name});
      } else {
        name({procedure->className, procedure->name});
        lastClass = procedure->className;
      }
    }
  }

 private:
  // The forms tried in order: one byte with bit 0 clear (lines +1..+4, 1..32 bytes, no procedure),
  // one byte ending in binary 01 (lines +1..+8, 1..8 bytes, procedure), then two bytes (lines
  // +1..+32, 1..128 bytes). Example: +2 lines and 5 bytes give (1<<6)|(4<<1) = 0x48. Zero or
  // negative line changes and zero bytes always take the four-byte form or the escape.
  void record(std::int32_t line, std::uint32_t code, bool newProcedure) {
    if (!newProcedure && line >= 1 && line <= 4 && code >= 1 && code <= 32) {
      bytes_.push_back(static_cast<std::uint8_t>(((line - 1) << 6) | ((code - 1) << 1)));
    } else if (newProcedure && line >= 1 && line <= 8 && code >= 1 && code <= 8) {
      bytes_.push_back(static_cast<std::uint8_t>(((line - 1) << 5) | ((code - 1) << 2) | 1));
    } else if (line >= 1 && line <= 32 && code >= 1 && code <= 128) {
      u16(static_cast<std::uint16_t>(((line - 1) << 11) | ((code - 1) << 4) |
                                     (newProcedure ? 4 : 0) | 3));
    } else if (code <= kMaxFourByteCode && !(line == -1 && code == kMaxFourByteCode)) {
      // Line -1 with 0xFFF bytes is the escape pattern, so that step takes the escape.
      fourByte(line, code, newProcedure);
    } else {
      escape(line, code, newProcedure);
    }
  }
  void fourByte(std::int32_t line, std::uint32_t code, bool newProcedure) {
    // The line is stored as line−1 in 16 bits and the code as code−1 in 12 bits, with 0 bytes
    // stored as 0xFFF. Bit 3 set marks this form, while the two-byte form leaves it clear.
    const std::uint32_t codeField = code == 0 ? 0xFFF : code - 1;
    const std::uint32_t lineField = static_cast<std::uint16_t>(line - 1);
    u32((codeField << 20) | (lineField << 4) | 8 | (newProcedure ? 4 : 0) | 3);
  }
  void escape(std::int32_t line, std::uint32_t code, bool newProcedure) {
    // After the four-byte marker, the full line−1 and code−1 follow in 16 bits each, so a count of
    // up to 0x10000 bytes fits.
    u32((0x0FFEFFFEu << 4) | 8 | (newProcedure ? 4 : 0) | 3);
    u16(static_cast<std::uint16_t>(line - 1));
    u16(static_cast<std::uint16_t>(code - 1));
  }

  zentralog::CipherKey key_;
  std::vector<std::uint8_t> bytes_;
};

}  // namespace

std::vector<std::uint8_t> writeDebugStream(const CodeLineRanges& code, std::string_view password) {
  StreamWriter out(password);
  out.u32(static_cast<std::uint32_t>(code.runs.size()));
  for (const SourceRun& run : code.runs) {
    // The unit is named by the file-name part of the line table's full path.
    out.name({zentralog::fileNamePart(code.files[run.file])});
    const LineRange& first = run.ranges.front();
    // A continued procedure starts at its own first line: the unit opens there and steps
    // to the run's first line without covering code.
    const std::int32_t unitLine =
        first.procedure && first.procedureLine != 0 ? first.procedureLine : first.line;
    out.u32(static_cast<std::uint32_t>(unitLine));
    out.u32(run.start());
    out.u32(run.end() - run.start());
    // The unit's byte length is unknown until its steps are written, so four zero bytes are
    // reserved and patched below.
    const std::size_t lengthAt = out.bytes().size();
    out.u32(0);
    std::string lastClass;
    // A procedure that begins at the run's start is attached to a step of no lines and no bytes,
    // before any code.
    if (first.procedure) {
      out.step(0, 0, first.procedure, lastClass);
    }
    if (unitLine != first.line) {
      out.step(first.line - unitLine, 0, std::nullopt, lastClass);
    }
    for (std::size_t i = 1; i < run.ranges.size(); ++i) {
      const LineRange& previous = run.ranges[i - 1];
      const LineRange& range = run.ranges[i];
      out.step(range.line - previous.line, range.start - previous.start, range.procedure,
               lastClass);
    }
    // The stored length counts the unit's bytes after the length field, excluding those four bytes
    // themselves.
    out.patchU32(lengthAt, static_cast<std::uint32_t>(out.bytes().size() - lengthAt - 4));
  }
  return std::move(out.bytes());
}

// A read failure returns nullopt with readCodeLineRanges' error; a module without DWARF yields a
// stream with zero runs.
std::optional<std::vector<std::uint8_t>> buildDebugStream(const std::string& fileName,
                                                          std::string_view password,
                                                          std::string& error) {
  const std::optional<CodeLineRanges> code = readCodeLineRanges(fileName, error);
  if (!code) {
    return std::nullopt;
  }
  return writeDebugStream(*code, password);
}

}  // namespace zlbuild
