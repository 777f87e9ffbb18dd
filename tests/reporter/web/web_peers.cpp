/*
 * Test helpers that prepare and start the peer programs web tests talk to. One Python script
 * serves HTTP, FTP or a silent socket depending on its first argument, and tinyproxy serves as a
 * proxy. Short-lived children write zip archives and test certificates and run to completion
 * through runChild. Long-running peers are handed to PeerProcess as an argument list.
 * receivedRequests reads back the request-N.txt records left in a receiver's folder.
 */
#include "tests/reporter/web/web_peers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "tests/support/child_process.h"

namespace zltest {

namespace {

// The system's Python, which has the Debian packages of the peers.
constexpr const char* kPython = "/usr/bin/python3";

}  // namespace

std::vector<std::string> receivedRequests(const std::filesystem::path& folder) {
  std::vector<std::string> records;
  // Numbering starts at 1 and stops at the first file that cannot be opened, so a gap hides every
  // later record.
  for (int number = 1;; ++number) {
    std::ifstream in(folder / ("request-" + std::to_string(number) + ".txt"));
    if (!in)
      break;
    std::stringstream text;
    text << in.rdbuf();
    records.push_back(text.str());
  }
  return records;
}

void writeZipArchive(const std::filesystem::path& archive,
                     const std::vector<std::pair<std::string, std::string>>& entries) {
  ChildCommand command;
  // The script takes names and texts as pairs from argv[2] on, which is why entries are appended
  // after the archive path.
  command.arguments = {kPython, "-c",
                       "import sys, zipfile\n"
                       "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                       "    for i in range(2, len(sys.argv), 2): z.writestr(sys.argv[i], "
                       "sys.argv[i + 1])\n",
                       archive.string()};
  for (const auto& [name, text] : entries) {
    command.arguments.push_back(name);
    command.arguments.push_back(text);
  }
  // A failed child is reported through EXPECT, which does not stop the calling test.
  EXPECT_TRUE(exitedWith(runChild(command), 0));
}

TestCertificates makeTestCertificates(const std::filesystem::path& folder) {
  ChildCommand command;
  command.arguments = {"bash", MAKE_TEST_CA_SCRIPT, folder.string()};
  EXPECT_TRUE(exitedWith(runChild(command), 0));
  // The returned paths expect the script to have written these three file names into the folder.
  return {folder / "ca.pem", folder / "server.pem", folder / "server.key"};
}

std::unique_ptr<PeerProcess> startReceiver(const std::filesystem::path& records,
                                           const TestCertificates* tls) {
  std::vector<std::string> arguments = {kPython, WEB_PEER_SCRIPT, "http", records.string()};
  // With certificates, the receiver gets the certificate and key paths as two extra arguments.
  if (tls != nullptr) {
    arguments.push_back(tls->certificate.string());
    arguments.push_back(tls->key.string());
  }
  return std::make_unique<PeerProcess>(arguments);
}

std::unique_ptr<PeerProcess> startFtpServer(const std::filesystem::path& root,
                                            const std::string& user, const std::string& password) {
  return std::make_unique<PeerProcess>(
      std::vector<std::string>{kPython, WEB_PEER_SCRIPT, "ftp", root.string(), user, password});
}

std::unique_ptr<PeerProcess> startSilentServer() {
  return std::make_unique<PeerProcess>(
      std::vector<std::string>{kPython, WEB_PEER_SCRIPT, "silent"});
}

std::unique_ptr<PeerProcess> startProxy(const std::filesystem::path& folder,
                                        const std::string& user, const std::string& password) {
  // The port is picked here and written into the configuration, and the same value is passed to
  // PeerProcess with the command.
  const std::uint16_t port = freeLoopbackPort();
  const std::filesystem::path configuration = folder / "tinyproxy.conf";
  std::ofstream out(configuration);
  out << "Port " << port << "\nListen 127.0.0.1\nAllow 127.0.0.1\nTimeout 600\n"
      << "LogLevel Critical\nMaxClients 20\nPidFile \"" << (folder / "tinyproxy.pid").string()
      << "\"\n";
  // BasicAuth is written only when a user is given, so an empty user yields a proxy that asks for
  // no login.
  if (!user.empty())
    out << "BasicAuth " << user << " " << password << "\n";
  // The file is closed before tinyproxy starts, so the whole configuration is on disk when it
  // reads it.
  out.close();
  return std::make_unique<PeerProcess>(
      std::vector<std::string>{"tinyproxy", "-d", "-c", configuration.string()}, port);
}

}  // namespace zltest
