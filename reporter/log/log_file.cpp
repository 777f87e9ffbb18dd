/*
 * Gives TLogFile its in-memory side: entries_ holds whole entry texts, oldest first, and queries
 * and edits of items go through the log_text item functions on one entry at a time. Entries read
 * from a file already end in three line breaks, as AddEntry makes new ones end, and wholeText adds
 * a fourth, so joined entries are separated by the four line breaks splitLogEntries looks for.
 */
#include "reporter/log/log_file.h"

#include <algorithm>
#include <utility>

#include "reporter/log/log_text.h"

namespace zentralog {

std::string TLogFile::wholeText() const {
  std::string text;
  for (const std::string& entry : entries_) {
    text += entry;
    text += kLineBreak;
  }
  return text;
}

void TLogFile::AddEntry(std::string_view report, int limit) {
  const auto count = static_cast<long long>(entries_.size());
  if (limit != -1 && count >= limit) {
    // A limit below -1 asks for more removals than there are entries: all go.
    const long long removed = std::min(count, count - limit + 1);
    entries_.erase(entries_.begin(), entries_.begin() + removed);
  }
  std::string entry(report);
  entry += "\r\n\r\n\r\n";
  entries_.push_back(std::move(entry));
}

int TLogFile::FindEntry(std::span<const std::string_view> keys,
                        std::span<const std::string_view> values) const {
  if (keys.size() != values.size()) {
    return -1;
  }
  // Walks from the last, newest entry backwards, so the first match is the newest.
  for (std::size_t index = entries_.size(); index-- > 0;) {
    bool matches = true;
    for (std::size_t pair = 0; pair < keys.size() && matches; ++pair) {
      // Every pair must match; the loop stops at the first pair that fails.
      matches = itemValueStartsWith(entries_[index], keys[pair], values[pair]);
    }
    if (matches) {
      return static_cast<int>(index);
    }
  }
  return -1;
}

std::string TLogFile::GetField(std::string_view key, int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= entries_.size()) {
    return {};
  }
  // The index is known to be in range here, so the cast is exact.
  return readItemValue(entries_[static_cast<std::size_t>(index)], key);
}

bool TLogFile::SetField(std::string_view key, std::string_view value, int index,
                        std::string_view caption) {
  if (index < 0 || static_cast<std::size_t>(index) >= entries_.size()) {
    return false;
  }
  return writeItemValue(entries_[static_cast<std::size_t>(index)], key, value, caption);
}

bool TLogFile::fail(std::string message) {
  lastError_ = std::move(message);
  return false;
}

}  // namespace zentralog
