/*
 * Builds the CodeLineRanges model of a linked ELF module: libdw supplies every line-table row, and
 * the ELF image supplies the code sections and function symbols. Each row becomes a range up to
 * the next row's address, kept only inside a code section and measured from the load base plus
 * kFirstSectionOffset. Function symbols, measured from the same base, then cut those ranges at
 * each function start and name the procedure there. readCodeLineRanges finally groups the ranges
 * into runs of one file and contiguous code, and lists the functions whose end offsets fit in 32
 * bits.
 */
#include "tools/zlbuild/code_line_ranges.h"

#include <elfutils/libdw.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <map>

#include "platform/elf_image.h"
#include "platform/mapped_file.h"
#include "reporter/debuginfo/cpp_symbol_name.h"
#include "reporter/support/eintr_retry_posix.h"

namespace zlbuild {

namespace {

// Both line rows and function symbols are turned into offsets from the load base plus this amount,
// so the two stay comparable.
constexpr std::uint64_t kFirstSectionOffset = 0x1000;

// One line-table row; `file` indexes the interned file list that readLineRows fills.
struct LineRow {
  std::uint64_t address;
  std::int32_t line;
  std::uint32_t file;
  bool endSequence;
};

// After functionsOf, `address` is an offset from the same base as the line ranges, not a virtual
// address.
struct Function {
  std::uint64_t address;
  std::uint64_t size;
  std::string_view name;
};

// A demangled C++ name is split into scope and function; a symbol that does not demangle gets an
// empty class and its name passed through withoutCloneSuffix.
ProcedureName procedureNameOf(std::string_view symbol) {
  if (const std::optional<std::string> demangled = zentralog::demangleSymbol(symbol)) {
    zentralog::QualifiedName qualified = zentralog::splitQualifiedName(*demangled);
    return {std::move(qualified.scope), std::move(qualified.function)};
  }
  return {"", std::string(zentralog::withoutCloneSuffix(symbol))};
}

// Every row of every compile unit's line table, with interned file names.
bool readLineRows(const std::string& fileName, std::vector<LineRow>& rows,
                  std::vector<std::string>& files, std::string& error) {
  // The open is retried while interrupted, so a signal does not turn into a read error.
  const int fd =
      zentralog::retryOnInterrupt([&] { return open(fileName.c_str(), O_RDONLY | O_CLOEXEC); });
  if (fd < 0) {
    error = "cannot open " + fileName;
    return false;
  }
  Dwarf* dwarf = dwarf_begin(fd, DWARF_C_READ);
  // The caller gets true with no rows, so a module without DWARF yields an empty model rather than
  // an error.
  if (dwarf == nullptr) {  // no DWARF: no lines
    close(fd);
    return true;
  }
  // Each source path is stored once in `files`; rows keep only its index.
  std::map<std::string, std::uint32_t, std::less<>> fileIndex;
  Dwarf_Off offset = 0;
  Dwarf_Off next = 0;
  size_t headerSize = 0;
  // Compile units are walked by header offset; each unit's DIE sits right after its header, at
  // offset + headerSize.
  while (dwarf_next_unit(dwarf, offset, &next, &headerSize, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr) == 0) {
    Dwarf_Die unit;
    Dwarf_Lines* lines = nullptr;
    size_t count = 0;
    if (dwarf_offdie(dwarf, offset + headerSize, &unit) != nullptr &&
        dwarf_getsrclines(&unit, &lines, &count) == 0) {
      for (size_t i = 0; i < count; ++i) {
        Dwarf_Line* line = dwarf_onesrcline(lines, i);
        Dwarf_Addr address = 0;
        int number = 0;
        bool end = false;
        const char* source = dwarf_linesrc(line, nullptr, nullptr);
        if (line == nullptr || dwarf_lineaddr(line, &address) != 0 ||
            dwarf_lineno(line, &number) != 0 || dwarf_lineendsequence(line, &end) != 0) {
          continue;
        }
        const std::string name = source != nullptr ? source : "??";
        const auto [it, added] = fileIndex.emplace(name, static_cast<std::uint32_t>(files.size()));
        if (added) {
          files.push_back(name);
        }
        rows.push_back({address, number, it->second, end});
      }
    }
    offset = next;
  }
  dwarf_end(dwarf);
  close(fd);
  return true;
}

// The code ranges of consecutive rows, cut to the code sections, same-line neighbours
// merged. Of several rows at one address the last one counts.
std::vector<LineRange> lineRangesOf(std::vector<LineRow> rows, const platform::ElfImage& image) {
  // The sort is stable, so rows at the same address keep their table order, with end-of-sequence
  // rows placed first. A sequence's end marker can share its address with the next sequence's
  // first row, and then the real row comes last.
  std::stable_sort(rows.begin(), rows.end(), [](const LineRow& a, const LineRow& b) {
    return a.address != b.address ? a.address < b.address : a.endSequence > b.endSequence;
  });
  const auto codeRanges = image.codeRanges();
  const auto inCode = [&codeRanges](std::uint64_t first, std::uint64_t end) {
    return std::any_of(codeRanges.begin(), codeRanges.end(), [&](const auto& range) {
      return first >= range.first && end <= range.second;
    });
  };
  const std::uint64_t base = image.loadBase() + kFirstSectionOffset;
  std::vector<LineRange> ranges;
  // Each row covers code up to the next row's address. A row followed by another at the same
  // address covers nothing and is dropped, so of several rows at one address only the last one
  // counts.
  for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
    const LineRow& row = rows[i];
    const std::uint64_t end = rows[i + 1].address;
    // Also dropped: ranges not wholly inside one code section, ranges below the base, and ranges
    // whose end offset does not fit in 32 bits.
    if (row.endSequence || end <= row.address || !inCode(row.address, end) || row.address < base ||
        end - base > UINT32_MAX) {
      continue;
    }
    const auto start = static_cast<std::uint32_t>(row.address - base);
    const auto stop = static_cast<std::uint32_t>(end - base);
    if (!ranges.empty() && ranges.back().end == start && ranges.back().line == row.line &&
        ranges.back().file == row.file) {
      ranges.back().end = stop;
    } else {
      ranges.push_back({start, stop, row.line, row.file, std::nullopt});
    }
  }
  return ranges;
}

// Only sized symbols at or above the base are kept. Of several symbols at one address, the first
// in symbol-table order survives, because stable_sort keeps their order and unique keeps the
// first.
std::vector<Function> functionsOf(const platform::ElfImage& image) {
  std::vector<Function> functions;
  const std::uint64_t base = image.loadBase() + kFirstSectionOffset;
  for (const platform::ElfSymbol& symbol : image.functionSymbols()) {
    if (symbol.size != 0 && symbol.address >= base) {
      functions.push_back({symbol.address - base, symbol.size, symbol.name});
    }
  }
  std::stable_sort(functions.begin(), functions.end(),
                   [](const Function& a, const Function& b) { return a.address < b.address; });
  functions.erase(
      std::unique(functions.begin(), functions.end(),
                  [](const Function& a, const Function& b) { return a.address == b.address; }),
      functions.end());
  return functions;
}

// Splits ranges at function starts and names the procedure there.
std::vector<LineRange> splitAtFunctions(const std::vector<LineRange>& ranges,
                                        const std::vector<Function>& functions) {
  std::vector<LineRange> split;
  auto function = functions.begin();
  // The range is a copy so that it can be cut in place. Both lists ascend, so each search resumes
  // from the previous function position.
  for (LineRange range : ranges) {
    function =
        std::lower_bound(function, functions.end(), range.start,
                         [](const Function& f, std::uint64_t start) { return f.address < start; });
    // Each function start strictly inside the range splits off the code before it as its own
    // range. A function starting exactly at range.start only names the range. Example:
    // [0x100,0x180) with a function at 0x140 gives [0x100,0x140) and [0x140,0x180) named after
    // that function.
    for (; function != functions.end() && function->address < range.end; ++function) {
      if (function->address > range.start) {
        const auto cut = static_cast<std::uint32_t>(function->address);
        LineRange head = range;
        head.end = cut;
        split.push_back(std::move(head));
        range.start = cut;
        range.procedure.reset();
      }
      range.procedure = procedureNameOf(function->name);
    }
    split.push_back(std::move(range));
  }
  return split;
}

// The function whose code holds `offset`, when one does.
const Function* functionHolding(const std::vector<Function>& functions, std::uint32_t offset) {
  // upper_bound finds the first function starting after `offset`. The one before it holds `offset`
  // only when `offset` lies less than its size past its start: a function at 0x200 of size 0x40
  // holds 0x23F but not 0x240.
  auto after =
      std::upper_bound(functions.begin(), functions.end(), offset,
                       [](std::uint64_t value, const Function& f) { return value < f.address; });
  if (after == functions.begin()) {
    return nullptr;
  }
  --after;
  return offset - after->address < after->size ? &*after : nullptr;
}

// The range that starts at `offset` in `ranges` (sorted by start), when one does.
const LineRange* rangeStartingAt(const std::vector<LineRange>& ranges, std::uint32_t offset) {
  // This relies on `ranges` being sorted by start; only an exact start match counts.
  const auto found =
      std::lower_bound(ranges.begin(), ranges.end(), offset,
                       [](const LineRange& range, std::uint32_t at) { return range.start < at; });
  return found != ranges.end() && found->start == offset ? &*found : nullptr;
}

}  // namespace

std::optional<CodeLineRanges> readCodeLineRanges(const std::string& fileName, std::string& error) {
  platform::MappedFile file;
  platform::ElfImage image;
  if (!file.open(fileName) || !image.parse(file.bytes())) {
    error = "cannot read the ELF file " + fileName;
    return std::nullopt;
  }
  CodeLineRanges result;
  std::vector<LineRow> rows;
  if (!readLineRows(fileName, rows, result.files, error)) {
    return std::nullopt;
  }
  const std::vector<Function> functions = functionsOf(image);
  std::vector<LineRange> ranges = splitAtFunctions(lineRangesOf(std::move(rows), image), functions);
  for (LineRange& range : ranges) {
    // A new run (unit) opens where the file changes or where the code does not continue directly
    // from the previous range.
    if (result.runs.empty() || result.runs.back().file != range.file ||
        result.runs.back().end() != range.start) {
      // A run inside a function continues it (after code inlined from another file): the
      // procedure still starts at the function's first line, not where the run resumes.
      const Function* holder = range.procedure ? nullptr : functionHolding(functions, range.start);
      // procedureLine is set only when the function's first range lies in this run's file.
      // Otherwise it stays 0, and the unit opens at the run's own first line.
      if (holder != nullptr) {
        range.procedure = procedureNameOf(holder->name);
        const LineRange* first =
            rangeStartingAt(ranges, static_cast<std::uint32_t>(holder->address));
        if (first != nullptr && first->file == range.file) {
          range.procedureLine = first->line;
        }
      }
      result.runs.push_back({range.file, {}});
    }
    result.runs.back().ranges.push_back(std::move(range));
  }
  // Functions whose end offset exceeds 32 bits are left out of the listed functions, though they
  // still split and name ranges above.
  for (const Function& function : functions) {
    if (function.address + function.size <= UINT32_MAX) {
      result.functions.push_back({static_cast<std::uint32_t>(function.address),
                                  static_cast<std::uint32_t>(function.size),
                                  procedureNameOf(function.name)});
    }
  }
  return result;
}

}  // namespace zlbuild
