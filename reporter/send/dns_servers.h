// The DNS servers a mail-exchanger look-up asks, in order.
#ifndef REPORTER_SEND_DNS_SERVERS_H_
#define REPORTER_SEND_DNS_SERVERS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zentralog {

// Asked after the system's servers.
inline constexpr std::string_view kLastResortDnsServer = "9.9.9.9";

// The IPv4 addresses of the "nameserver" lines of resolv.conf text, trimmed, in order;
// "0.0.0.0", IPv6 addresses and comments are left out.
std::vector<std::string> resolvConfNameServers(std::string_view resolvConf);

// Where a look-up goes: the servers of /etc/resolv.conf and kLastResortDnsServer on port 53,
// unless a test pointed it at a server of its own.
struct TDnsServers {
  std::vector<std::string> servers;
  std::uint16_t port = 53;
};
TDnsServers dnsServers();

// Points every later look-up of the process at `servers` on `port` (a test's local server);
// an empty list returns to the system's servers.
void overrideDnsServers(std::vector<std::string> servers, std::uint16_t port);

}  // namespace zentralog

#endif  // REPORTER_SEND_DNS_SERVERS_H_
