/*
 * Turns a connection's progress events into a text from the caller's lookup and a bar position on
 * the send-progress display.
 */
#include "reporter/web/http_connection.h"

#include <array>
#include <cmath>

namespace zentralog {

namespace {

// One row per event, indexed by the event's value. text is the index passed to the text lookup.
struct TProgressStep {
  std::size_t text;
  // -1: the position stays.
  int position;
};

// By event: the text shown and the position (events 5 and 6 add their share of 75).
constexpr std::array<TProgressStep, 10> kSteps = {{
    {114, 5},
    {115, 10},
    {113, 15},
    {118, 20},
    {119, 25},
    {120, 25},
    {116, 25},
    {117, -1},
    {121, -1},
    {122, -1},
}};

}  // namespace

THTTPConnection::THTTPConnection(std::string_view address, std::string_view proxy,
                                 TSendProgress& progress, TTextLookup text)
    : THTTPConnectionBase(address, proxy), progress_(progress), text_(std::move(text)) {}

THTTPConnection::~THTTPConnection() {
  // The session is closed here as well as in the base destructor, because by the time the base
  // destructor runs, this class's DoProgress is no longer called.
  closeIfOpen();
}

void THTTPConnection::DoProgress(std::uint8_t event, int value) {
  // Events beyond the table are ignored.
  if (event >= kSteps.size())
    return;
  const TProgressStep& step = kSteps[event];
  progress_.SetProgressText(text_(step.text));
  if (step.position < 0)
    return;
  int position = step.position;
  // Events 5 and 6 add value * 75 / 100, rounded, to their base of 25: value 50 gives 25 + 38 =
  // 63, and value 100 gives 100.
  if (event == peModifying || event == peSending) {
    position += static_cast<int>(std::lround(value * 75.0 / 100.0));
  }
  progress_.SetProgressPosition(position);
}

}  // namespace zentralog
