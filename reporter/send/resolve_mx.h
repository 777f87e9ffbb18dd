// The mail exchanger of a recipient's domain, asked of the DNS servers over UDP.
#ifndef REPORTER_SEND_RESOLVE_MX_H_
#define REPORTER_SEND_RESOLVE_MX_H_

#include <cstdint>
#include <string>

namespace zentralog {

// The exchanger of the domain after the first "@" of `address` (the whole address without
// one): each server of dnsServers() is asked up to 3 times, each attempt waiting
// (budget + 150) / 3 ms plus 100 ms per repeated attempt; the first answer decides. Raises
// EZentraSocketError "Cannot resolve the \"domain\" MX record." when no server names one,
// and at once when a socket fails.
std::string ResolveMX(const std::string& address, std::uint32_t budgetMs);

}  // namespace zentralog

#endif  // REPORTER_SEND_RESOLVE_MX_H_
