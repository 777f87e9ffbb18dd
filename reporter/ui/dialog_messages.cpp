#include "reporter/ui/dialog_messages.h"

#include "reporter/ui/dialog_wire.h"

namespace zentralog {

namespace {

// Writes or reads one field; one field list serves both directions.
struct Writer {
  TWireWriter wire;
  void operator()(const bool& value) { wire.putBool(value); }
  void operator()(const std::uint8_t& value) { wire.putU8(value); }
  void operator()(const std::int32_t& value) { wire.putI32(value); }
  void operator()(const std::string& value) { wire.putText(value); }
  void operator()(const std::vector<std::string>& value) { wire.putTexts(value); }
  template <typename Enum>
  void operator()(const Enum& value) {
    wire.putU8(static_cast<std::uint8_t>(value));
  }
};

struct Reader {
  TWireReader wire;
  void operator()(bool& value) { value = wire.boolean(); }
  void operator()(std::uint8_t& value) { value = wire.u8(); }
  void operator()(std::int32_t& value) { value = wire.i32(); }
  void operator()(std::string& value) { value = wire.text(); }
  void operator()(std::vector<std::string>& value) { value = wire.texts(); }
  template <typename Enum>
  void operator()(Enum& value) {
    value = static_cast<Enum>(wire.u8());
  }
};

template <typename Request, typename Field>
void requestFields(Request& r, Field&& field) {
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
  field(r.topMost);
  field(r.placementFile);
}

template <typename Result, typename Field>
void resultFields(Result& r, Field&& field) {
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
