// The peers of the web tests on 127.0.0.1: the Python receiver (HTTP or HTTPS), the FTP
// server, a server that never answers and the proxy, with the records of what they received.
#ifndef TESTS_REPORTER_WEB_WEB_PEERS_H_
#define TESTS_REPORTER_WEB_WEB_PEERS_H_

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/peer_process.h"
#include "tests/support/scoped_temp_folder.h"

namespace zltest {

// The records the receiver wrote, one text per request in arrival order.
std::vector<std::string> receivedRequests(const std::filesystem::path& folder);

// A zip archive holding `entries` (name and text each), made with Python's zipfile.
void writeZipArchive(const std::filesystem::path& archive,
                     const std::vector<std::pair<std::string, std::string>>& entries);

struct TestCertificates {
  std::filesystem::path authority;
  std::filesystem::path certificate;
  std::filesystem::path key;
};

// A certificate authority made for the test and a certificate for 127.0.0.1 it signed.
TestCertificates makeTestCertificates(const std::filesystem::path& folder);

std::unique_ptr<PeerProcess> startReceiver(const std::filesystem::path& records,
                                           const TestCertificates* tls = nullptr);
std::unique_ptr<PeerProcess> startFtpServer(const std::filesystem::path& root,
                                            const std::string& user, const std::string& password);
std::unique_ptr<PeerProcess> startSilentServer();
// A proxy; with a user it asks for Basic proxy authorisation.
std::unique_ptr<PeerProcess> startProxy(const std::filesystem::path& folder,
                                        const std::string& user = "",
                                        const std::string& password = "");

}  // namespace zltest

#endif  // TESTS_REPORTER_WEB_WEB_PEERS_H_
