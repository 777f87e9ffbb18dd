/*
 * Sends one prebuilt MX query over UDP to each DNS server in turn until a reply yields an
 * exchanger, and throws when none does.
 */
#include "reporter/send/resolve_mx.h"

#include "reporter/send/dns_mx_reply.h"
#include "reporter/send/dns_servers.h"
#include "reporter/send/zentra_client_socket.h"
#include "reporter/send/zentra_socket_error.h"

namespace zentralog {

std::string ResolveMX(const std::string& address, std::uint32_t budgetMs) {
  constexpr int kAttempts = 3;
  // With kMxBudgetMs of 30000, the three attempts wait 10050, 10150 and 10250 ms.
  const std::uint32_t attemptMs = (budgetMs + 150) / 3;
  const std::size_t at = address.find('@');
  const std::string domain = at == std::string::npos ? address : address.substr(at + 1);
  const std::string query = buildMxQuery(domain);
  const TDnsServers servers = dnsServers();
  for (const std::string& server : servers.servers) {
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
      TZentraClientSocket socket(server, attemptMs + 100 * static_cast<std::uint32_t>(attempt),
                                 /*stream=*/false, servers.port);
      socket.Connect();
      // A short send, an empty reply or a reply without an exchanger moves on to the next attempt,
      // and after three attempts to the next server.
      if (socket.SendString(query) != static_cast<long>(query.size())) {
        continue;
      }
      if (const std::string reply = socket.WaitForData(); !reply.empty()) {
        if (std::string exchanger = parseMxReply(reply); !exchanger.empty()) {
          return exchanger;
        }
      }
    }
  }
  throw EZentraSocketError("Cannot resolve the \"" + domain + "\" MX record.");
}

}  // namespace zentralog
