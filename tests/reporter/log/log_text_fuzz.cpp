// libFuzzer entry: a log file of any content is split into entries, and the items of every
// entry are read, searched and changed, without crashing, hanging or reading outside it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "reporter/log/log_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (std::string& entry : zentralog::splitLogEntries(text)) {
    for (const char* key : {"1.3", "2.7", "2.8", "8.1"}) {
      const std::string value = zentralog::readItemValue(entry, key);
      (void)zentralog::itemValueStartsWith(entry, key, value);
    }
    (void)zentralog::writeItemValue(entry, "2.8", "2", "Count");
    (void)zentralog::writeItemValue(entry, "2.11", "a: b\r\n\r\nc", "Extra");
    (void)zentralog::readItemValue(entry, "2.11");
  }
  return 0;
}
