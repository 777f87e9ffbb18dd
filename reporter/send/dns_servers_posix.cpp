/*
 * Chooses the DNS servers of a mail-exchanger look-up. A non-empty process-wide override from
 * overrideDnsServers wins. Otherwise the IPv4 nameservers of /etc/resolv.conf, parsed by
 * resolvConfNameServers, are followed by kLastResortDnsServer on port 53. The override lives in a
 * function-local static guarded by its own mutex.
 */
#include <arpa/inet.h>

#include <mutex>

#include "reporter/send/dns_servers.h"
#include "reporter/support/trimmed_text.h"
#include "reporter/support/whole_file.h"

namespace zentralog {

namespace {

struct Override {
  std::mutex lock;
  TDnsServers servers;
};

Override& serversOverride() {
  static Override state;
  return state;
}

}  // namespace

std::vector<std::string> resolvConfNameServers(std::string_view resolvConf) {
  constexpr std::string_view kKeyword = "nameserver";
  std::vector<std::string> servers;
  while (!resolvConf.empty()) {
    const std::size_t end = resolvConf.find('\n');
    std::string_view line = trimmed(resolvConf.substr(0, end));
    resolvConf.remove_prefix(end == std::string_view::npos ? resolvConf.size() : end + 1);
    // The keyword must be followed by a space or tab, so a line such as "nameservers x" or a bare
    // "nameserver" is skipped.
    if (!line.starts_with(kKeyword) || line.size() == kKeyword.size() ||
        (line[kKeyword.size()] != ' ' && line[kKeyword.size()] != '\t')) {
      continue;
    }
    line = trimmed(line.substr(kKeyword.size()));
    const std::string address(line.substr(0, line.find_first_of(" \t#;")));
    in_addr parsed{};
    if (address != "0.0.0.0" && inet_pton(AF_INET, address.c_str(), &parsed) == 1) {
      servers.push_back(address);
    }
  }
  return servers;
}

TDnsServers dnsServers() {
  {
    Override& state = serversOverride();
    const std::lock_guard<std::mutex> guard(state.lock);
    // An empty override list falls through, so the port stored with it is ignored and 53 is used.
    if (!state.servers.servers.empty()) {
      return state.servers;
    }
  }
  TDnsServers result;
  if (const std::optional<std::string> text = readWholeFile("/etc/resolv.conf", 1 << 20)) {
    result.servers = resolvConfNameServers(*text);
  }
  result.servers.emplace_back(kLastResortDnsServer);
  return result;
}

void overrideDnsServers(std::vector<std::string> servers, std::uint16_t port) {
  Override& state = serversOverride();
  const std::lock_guard<std::mutex> guard(state.lock);
  state.servers.servers = std::move(servers);
  state.servers.port = port;
}

}  // namespace zentralog
