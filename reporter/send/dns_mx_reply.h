// The DNS datagrams of a mail-exchanger look-up: the query, and the exchanger read from a
// reply. Replies come from the network: every read is bounded by the reply's length and
// a name follows at most kMaxDnsPointers compression pointers.
#ifndef REPORTER_SEND_DNS_MX_REPLY_H_
#define REPORTER_SEND_DNS_MX_REPLY_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace zentralog {

inline constexpr int kMaxDnsPointers = 64;

// The MX query for `domain`: identifier "AA", recursion desired, one question of class IN.
std::string buildMxQuery(std::string_view domain);

// The name at `position` (labels joined by "."); `position` moves past its zero byte, or
// past the first compression pointer followed. Empty for a name that runs past the end of
// `reply` or follows more than kMaxDnsPointers pointers.
std::string ReadDnsName(std::string_view reply, std::size_t& position);

// The exchange name of the reply's first answer, which is taken to be an MX record whose
// owner name is a two-byte pointer; empty when the reply holds none.
std::string parseMxReply(std::string_view reply);

}  // namespace zentralog

#endif  // REPORTER_SEND_DNS_MX_REPLY_H_
