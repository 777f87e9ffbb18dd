/*
 * Serialises dialog requests and results into the byte form carried in frames. Each record type
 * has one function that lists its fields in wire order; that list runs with either a Writer, which
 * appends each field to a TWireWriter, or a Reader, which fills the same fields from a
 * TWireReader. Both directions therefore agree on the order by construction. Vectors carry a
 * 32-bit count, fixed arrays none, enums and uint8 take one byte, and doubles go as their 64-bit
 * pattern. Decoding yields nothing unless the reader is finished afterwards and, for requests, the
 * kind is known.
 */
#include "reporter/ui/dialog_messages.h"

#include <bit>

#include "reporter/ui/dialog_wire.h"

namespace zentralog {

namespace {

// The fields of the report pages' records, in their order on the wire.
template <typename Location, typename Field>
requires std::is_same_v<std::remove_const_t<Location>, SourceLocation>
void recordFields(Location& r, Field&& field) {
  // Changing the order or the set of fields here changes the wire format for writer and reader at
  // once. The requires-clause lets one template take const records for writing and mutable ones
  // for reading.
  field(r.unit);
  field(r.className);
  field(r.procedure);
  field(r.line);
  field(r.offset);
  field(r.compilationDate);
}

template <typename Column, typename Field>
requires std::is_same_v<std::remove_const_t<Column>, PageListColumn>
void recordFields(Column& r, Field&& field) {
  field(r.title);
  field(r.rightAligned);
}

template <typename Row, typename Field>
requires std::is_same_v<std::remove_const_t<Row>, PageListRow>
void recordFields(Row& r, Field&& field) {
  field(r.cells);
  field(r.icon);
  field(r.header);
  field(r.separator);
  field(r.headerText);
  field(r.headerColourKind);
  // Nested records such as the location are written inline, through the record overload of the
  // Writer or Reader.
  field(r.location);
}

template <typename List, typename Field>
requires std::is_same_v<std::remove_const_t<List>, PageList>
void recordFields(List& r, Field&& field) {
  field(r.columnSet);
  field(r.columns);
  field(r.rows);
}

template <typename Fonts, typename Field>
requires std::is_same_v<std::remove_const_t<Fonts>, PageFonts>
void recordFields(Fonts& r, Field&& field) {
  field(r.baseFace);
  field(r.textFace);
  field(r.listFace);
  field(r.basePointSize);
  field(r.charset);
}

template <typename Pages, typename Field>
requires std::is_same_v<std::remove_const_t<Pages>, ReportPagesData>
void recordFields(Pages& r, Field&& field) {
  field(r.tabTexts);
  field(r.headerTexts);
  field(r.generalText);
  field(r.assemblerText);
  field(r.cpuText);
  field(r.callStack);
  field(r.modules);
  field(r.processes);
  field(r.modulesAndProcesses);
  field(r.cpuAndAssembler);
  field(r.customCaption);
  field(r.initialPage);
  field(r.fonts);
}

// Writes or reads one field; one field list serves both directions.
struct Writer {
  TWireWriter wire;
  void operator()(const bool& value) { wire.putBool(value); }
  void operator()(const std::uint8_t& value) { wire.putU8(value); }
  void operator()(const std::int32_t& value) { wire.putI32(value); }
  void operator()(const std::string& value) { wire.putText(value); }
  void operator()(const std::vector<std::string>& value) { wire.putTexts(value); }
  // The double is sent as its raw bit pattern, so its value comes back bit for bit.
  void operator()(const double& value) { wire.putU64(std::bit_cast<std::uint64_t>(value)); }
  template <typename Enum>
  requires std::is_enum_v<Enum>
  void operator()(const Enum& value) { wire.putU8(static_cast<std::uint8_t>(value)); }
  // Fixed arrays carry no count, because both sides know the size from the type.
  template <typename Item, std::size_t kCount>
  void operator()(const std::array<Item, kCount>& items) {
    for (const Item& item : items) {
      (*this)(item);
    }
  }
  template <typename Item>
  void operator()(const std::vector<Item>& items) {
    wire.putU32(static_cast<std::uint32_t>(items.size()));
    for (const Item& item : items) {
      (*this)(item);
    }
  }
  // Records go through recordFields, so nested records use the same field lists.
  template <typename Record>
  requires std::is_class_v<Record>
  void operator()(const Record& record) { recordFields(record, *this); }
};

struct Reader {
  TWireReader wire;
  void operator()(bool& value) { value = wire.boolean(); }
  void operator()(std::uint8_t& value) { value = wire.u8(); }
  void operator()(std::int32_t& value) { value = wire.i32(); }
  void operator()(std::string& value) { value = wire.text(); }
  void operator()(std::vector<std::string>& value) { value = wire.texts(); }
  void operator()(double& value) { value = std::bit_cast<double>(wire.u64()); }
  template <typename Enum>
  requires std::is_enum_v<Enum>
  void operator()(Enum& value) { value = static_cast<Enum>(wire.u8()); }
  template <typename Item, std::size_t kCount>
  void operator()(std::array<Item, kCount>& items) {
    for (Item& item : items) {
      (*this)(item);
    }
  }
  template <typename Item>
  void operator()(std::vector<Item>& items) {
    const std::uint32_t count = wire.u32();
    items.clear();
    // Every item takes at least one byte: a count beyond what is left is damaged.
    for (std::uint32_t i = 0; i < count && wire.ok() && !wire.finished(); ++i) {
      (*this)(items.emplace_back());
    }
    // A list that came out short, because the reader failed or ran out of input, marks the whole
    // reader failed. Example: a count of 3 with 2 bytes left stops after at most 2 items, and the
    // mismatch fails the reader.
    if (items.size() != count) {
      wire.fail();
    }
  }
  template <typename Record>
  requires std::is_class_v<Record>
  void operator()(Record& record) { recordFields(record, *this); }
};

template <typename Request, typename Field>
void requestFields(Request& r, Field&& field) {
  // The request's page data goes last, after all switches; decodeRequest reads the fields in
  // exactly this order.
  field(r.kind);
  field(r.texts);
  field(r.message);
  field(r.caption);
  field(r.icon);
  field(r.yesNo);
  field(r.sendOffered);
  field(r.screenshotOffered);
  field(r.copyOffered);
  field(r.supportLink);
  field(r.startExpanded);
  field(r.stayOnTop);
  field(r.customCaption);
  field(r.showCustomButton);
  field(r.showDetails);
  field(r.askReproduceSteps);
  field(r.sendChecked);
  field(r.screenshotChecked);
  field(r.modulesAndProcesses);
  field(r.cpuAndAssembler);
  field(r.initialPage);
  field(r.afterErrorAction);
  field(r.actionOffered);
  field(r.autoCloseSeconds);
  field(r.openedFromLink);
  field(r.sendChoice);
  field(r.screenshotChoice);
  field(r.copyChoice);
  field(r.effectiveMode);
  field(r.beep);
  field(r.topMost);
  field(r.placementFile);
  field(r.pages);
}

template <typename Result, typename Field>
void resultFields(Result& r, Field&& field) {
  // Results carry no kind, so decodeResult checks only that the reader is finished.
  field(r.effectiveMode);
  field(r.sendChoice);
  field(r.screenshotChoice);
  field(r.copyChoice);
  field(r.actionRequested);
  field(r.yes);
  field(r.email);
  field(r.reproduceText);
}

bool knownKind(TDialogKind kind) {
  // Assumes the enumerators are consecutive from kMessageBox (1) to kSendProgress (5); a byte of 0
  // or 6 fails the check.
  return kind >= TDialogKind::kMessageBox && kind <= TDialogKind::kSendProgress;
}

}  // namespace

std::string encodeRequest(const TDialogRequest& request) {
  Writer writer;
  requestFields(request, writer);
  return writer.wire.bytes();
}

std::optional<TDialogRequest> decodeRequest(std::string_view bytes) {
  Reader reader{TWireReader(bytes)};
  TDialogRequest request;
  requestFields(request, reader);
  // Leftover bytes leave the reader unfinished, and an unknown kind is refused even when all the
  // bytes parse.
  if (!reader.wire.finished() || !knownKind(request.kind)) {
    return std::nullopt;
  }
  return request;
}

std::string encodeResult(const TDialogResult& result) {
  Writer writer;
  resultFields(result, writer);
  return writer.wire.bytes();
}

std::optional<TDialogResult> decodeResult(std::string_view bytes) {
  Reader reader{TWireReader(bytes)};
  TDialogResult result;
  resultFields(result, reader);
  if (!reader.wire.finished()) {
    return std::nullopt;
  }
  return result;
}

}  // namespace zentralog
