// Hostile DNS replies: the exchanger reader must stay within the reply and end.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "reporter/send/dns_mx_reply.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view reply(reinterpret_cast<const char*>(data), size);
  zentralog::parseMxReply(reply);
  for (std::size_t position = 0; position < size && position < 64; ++position) {
    std::size_t at = position;
    zentralog::ReadDnsName(reply, at);
  }
  return 0;
}
