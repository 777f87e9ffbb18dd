// Direct SMTP delivery against a real mail server on 127.0.0.1 (aiosmtpd, run by
// smtp_peer.py), whose e-mail parser reads back what arrived; and the failures of
// misbehaving servers, each recorded with the server's transcript.
#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "reporter/config/zentra_module_options.h"
#include "reporter/send/dns_servers.h"
#include "reporter/send/mail_progress.h"
#include "reporter/send/owner_name.h"
#include "reporter/send/send_by_smtp.h"
#include "tests/reporter/send/recorded_failures.h"
#include "tests/support/child_process.h"
#include "tests/support/peer_process.h"
#include "tests/support/scoped_temp_folder.h"

namespace zentralog {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Paths of the helper servers, built by joining the test folder literal with each script name at
// compile time.
const std::string kPeer = SEND_TEST_FOLDER "/smtp_peer.py";
const std::string kDnsPeer = SEND_TEST_FOLDER "/dns_peer.py";

// Binary mode keeps the CRLF pairs and bytes of the peer's record exactly as they were written.
std::string readText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// sha256sum prints the 64 hex digits of the digest first and then the file name. Only the digits
// are kept, to compare with the peer's record.
std::string sha256Of(const std::filesystem::path& path) {
  const zltest::ChildRun run = zltest::runChild({{"sha256sum", path.string()}});
  return run.output.substr(0, 64);
}

class SmtpDelivery : public ::testing::Test {
 protected:
  void SetUp() override {
    options_.SetText(111, "Message");
    delivery_.smtpFrom = "lab@example.test";
    delivery_.server = "127.0.0.1";
    // The subject holds a variable plus a CRLF and a tab. The received header shows the CRLF and
    // tab as one space.
    delivery_.subject = "Erro no %SEND_TEST_PROGRAM%\r\n\tgrave";
    // The body's second line begins with a dot, so this checks that the line arrives with a single
    // dot after SMTP transport.
    delivery_.body = "Relatório do erro.\r\n.linha que começa com ponto\r\n";
    // This value is expanded into the subject, so the headers below expect especificacoes.
    setenv("SEND_TEST_PROGRAM", "especificacoes", 1);
  }

  // A zip made by Python and a PNG-named file, attached under names of their own.
  void attachFiles() {
    const std::filesystem::path zip = folder_ / "BugReport.zip";
    // The archive holds 5000 copies of a 4-byte text (20000 bytes) and 10 copies of all 256 byte
    // values (2560 bytes). The peer lists both entry sizes.
    const zltest::ChildRun made =
        zltest::runChild({{"/usr/bin/python3", "-c",
                           "import sys, zipfile\n"
                           "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                           "    z.writestr('especificacoes.elf', 'log ' * 5000)\n"
                           "    z.writestr('Screenshot.png', bytes(range(256)) * 10)\n",
                           zip.string()}});
    ASSERT_TRUE(zltest::exitedWith(made, 0));
    // The file is 1000 bytes of 0x89, and the message gives it the content type image/png.
    const std::filesystem::path png = folder_.write("Screenshot.png", std::string(1000, '\x89'));
    // The attachment names differ from the file names. The third file is never created, so the
    // message must carry only two file parts.
    delivery_.files = {{zip.string(), "BugReport__PC.zip"},
                       {png.string(), "Screenshot.png"},
                       {(folder_ / "missing.txt").string(), "missing.txt"}};
  }

  // Starts the SMTP peer in the given mode, storing messages in the inbox, and aims the delivery
  // at the peer's port. Each caller checks that the port is not 0 before going on.
  std::unique_ptr<zltest::PeerProcess> startPeer(const std::string& mode,
                                                 std::vector<std::string> extra = {},
                                                 std::uint16_t knownPort = 0) {
    std::vector<std::string> arguments = {kPeer, mode, inbox_.path().string()};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    // With knownPort, the PeerProcess is given the port in advance. Otherwise the port comes from
    // the peer itself.
    auto peer = knownPort != 0 ? std::make_unique<zltest::PeerProcess>(arguments, knownPort)
                               : std::make_unique<zltest::PeerProcess>(arguments);
    delivery_.port = peer->port();
    return peer;
  }

  // A certificate for "localhost" made for this test, and its key.
  void makeCertificate(const std::string& name) {
    // Makes a self-signed RSA certificate valid for two days, with localhost as its common name
    // and subject alternative name. The key is unencrypted, so the peer can load it without a
    // passphrase.
    const zltest::ChildRun made = zltest::runChild(
        {{"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
          "/CN=localhost", "-addext", "subjectAltName=DNS:localhost", "-keyout",
          (folder_ / (name + ".key")).string(), "-out", (folder_ / (name + ".pem")).string()},
         {},
         {},
         {},
         /*mergeErrorOutput=*/true});
    ASSERT_TRUE(zltest::exitedWith(made, 0));
  }

  bool send(const std::string& recipients) {
    // Each call makes a progress object without a window. A new failure sink is made per call but
    // writes into the same warnings list, so tests clear that list between sends.
    TMailProgress progress(options_, nullptr);
    return SendBySmtp(delivery_, recipients, progress, failures_.sink());
  }

  // A delivery to "localhost" with the test's login, trusting only `certificate`.
  bool sendWithLogin(const std::string& certificate) {
    // SSL_CERT_FILE makes the TLS library read its trusted roots from this one file. The server
    // name localhost matches the certificate's name.
    setenv("SSL_CERT_FILE", (folder_ / certificate).c_str(), 1);
    delivery_.server = "localhost";
    delivery_.user = "reporter";
    delivery_.password = "s3cret pass";
    const bool sent = send("ana@example.test");
    // Unset again so that later sends use the default trust.
    unsetenv("SSL_CERT_FILE");
    return sent;
  }

  std::string message(int number) const {
    // The peer numbers its record files from 1, in order of arrival, and keeps counting across
    // sends for as long as it runs.
    return readText(inbox_ / ("message-" + std::to_string(number) + ".txt"));
  }

  TZentraModuleOptions options_{"", false};
  TSmtpDelivery delivery_;
  RecordedFailures failures_;
  zltest::ScopedTempFolder folder_{"smtp_files"};
  zltest::ScopedTempFolder inbox_{"smtp_inbox"};
};

// Two recipients give two separate messages. Each has its own RCPT and a To header that names only
// that recipient.
TEST_F(SmtpDelivery, EveryRecipientGetsTheMimeMessageWithItsFiles) {
  const auto peer = startPeer("plain");
  ASSERT_TRUE(peer->port() != 0);
  ASSERT_NO_FATAL_FAILURE(attachFiles());
  ASSERT_TRUE(send(" ana@example.test; bia@example.test "))
      << ::testing::PrintToString(failures_.warnings);
  EXPECT_THAT(failures_.warnings, ::testing::IsEmpty());
  for (const auto& [number, recipient] :
       {std::pair{1, "ana@example.test"}, {2, "bia@example.test"}}) {
    SCOPED_TRACE(recipient);
    const std::string text = message(number);
    EXPECT_THAT(text, HasSubstr("mail_from: lab@example.test\n"));
    EXPECT_THAT(text, HasSubstr(std::string("rcpt: ") + recipient + "\n"));
    // In plain mode no login and no encryption were recorded.
    EXPECT_THAT(text, HasSubstr("login: \nencrypted: no\n"));
    EXPECT_THAT(text, HasSubstr("header From: \"" + OwnerName() + "\" <lab@example.test>\n"));
    EXPECT_THAT(text, HasSubstr("header Subject: Erro no especificacoes grave\n"));
    EXPECT_THAT(text, HasSubstr(std::string("header To: <") + recipient + ">\n"));
    EXPECT_THAT(text, HasSubstr("@zentralog.invalid>\n"));
    EXPECT_THAT(text, HasSubstr("content-type: multipart/mixed\n"));
    EXPECT_THAT(text, HasSubstr("text text/plain: 'Relatório do erro.\\r\\n.linha que começa com "
                                "ponto\\r\\n\\r\\n'"));
    // The zip must arrive byte for byte: the peer's size and digest have to match the file on
    // disk.
    EXPECT_THAT(text,
                HasSubstr("file application/octet-stream BugReport__PC.zip: " +
                          std::to_string(std::filesystem::file_size(folder_ / "BugReport.zip")) +
                          " bytes sha256 " + sha256Of(folder_ / "BugReport.zip")));
    EXPECT_THAT(text, HasSubstr("  entry especificacoes.elf: 20000 bytes"));
    EXPECT_THAT(text, HasSubstr("  entry Screenshot.png: 2560 bytes"));
    EXPECT_THAT(text, HasSubstr("file image/png Screenshot.png: 1000 bytes sha256 " +
                                sha256Of(folder_ / "Screenshot.png")));
    // The missing file adds no part and, as the empty warnings show, no warning.
    EXPECT_THAT(text, Not(HasSubstr("missing.txt")));
  }
}

TEST_F(SmtpDelivery, LogsInAfterStartTlsWithAVerifiedCertificate) {
  ASSERT_NO_FATAL_FAILURE(makeCertificate("server"));
  const auto peer =
      startPeer("starttls", {(folder_ / "server.pem").string(), (folder_ / "server.key").string()});
  ASSERT_TRUE(peer->port() != 0);
  // The client runs STARTTLS first and then logs in over the encrypted link, and the peer records
  // both.
  const bool sent = sendWithLogin("server.pem");
  ASSERT_TRUE(sent) << ::testing::PrintToString(failures_.warnings);
  EXPECT_THAT(message(1), HasSubstr("login: reporter\nencrypted: yes\n"));
}

TEST_F(SmtpDelivery, UntrustedCertificateEndsBeforeTheCredentials) {
  ASSERT_NO_FATAL_FAILURE(makeCertificate("server"));
  ASSERT_NO_FATAL_FAILURE(makeCertificate("other"));
  const auto peer =
      startPeer("starttls", {(folder_ / "server.pem").string(), (folder_ / "server.key").string()});
  ASSERT_TRUE(peer->port() != 0);
  // The client trusts only other.pem while the server presents server.pem, so the handshake fails.
  const bool sent = sendWithLogin("other.pem");
  EXPECT_FALSE(sent);
  ASSERT_EQ(failures_.warnings.size(), 1u);
  EXPECT_THAT(failures_.warnings[0], StartsWith("[SMTP] TLS handshake failed: \""));
  // The transcript ends at the STARTTLS exchange with no AUTH, so the credentials were never sent
  // and no message was stored.
  EXPECT_THAT(failures_.warnings[0], HasSubstr("STARTTLS\r\n220"));
  EXPECT_THAT(failures_.warnings[0], Not(HasSubstr("AUTH")));
  EXPECT_FALSE(std::filesystem::exists(inbox_ / "message-1.txt"));
}

TEST_F(SmtpDelivery, ServerWithoutTlsGetsThePlainLogin) {
  // In auth mode the server offers login without TLS, and the client logs in over the plain
  // connection.
  const auto peer = startPeer("auth");
  ASSERT_TRUE(peer->port() != 0);
  delivery_.user = "reporter";
  delivery_.password = "s3cret pass";
  ASSERT_TRUE(send("ana@example.test")) << ::testing::PrintToString(failures_.warnings);
  EXPECT_THAT(message(1), HasSubstr("login: reporter\nencrypted: no\n"));

  delivery_.password = "wrong";
  // The first send left no warning, so the single warning belongs to the refused login.
  EXPECT_FALSE(send("ana@example.test"));
  ASSERT_EQ(failures_.warnings.size(), 1u);
  const std::string& transcript = failures_.warnings[0];
  EXPECT_THAT(transcript, StartsWith("[SMTP] Connected to 127.0.0.1 port "));
  // The transcript shows the AUTH LOGIN exchange, with each 334 prompt from the server.
  EXPECT_THAT(transcript, HasSubstr("\r\nAUTH LOGIN\r\n334 "));
  EXPECT_THAT(transcript, HasSubstr("cmVwb3J0ZXI=\r\n334 "));
  // The password's line is masked; the server's refusal closes the transcript.
  EXPECT_THAT(transcript, HasSubstr("********\r\n535 "));
  EXPECT_THAT(transcript, Not(HasSubstr("d3Jvbmc=")));
}

TEST_F(SmtpDelivery, ImplicitTlsOnPort465) {
  ASSERT_NO_FATAL_FAILURE(makeCertificate("server"));
  // Port 465 is below 1024 and may already be taken, so a probe socket first checks that it can be
  // bound.
  const int probe = socket(AF_INET, SOCK_STREAM, 0);
  // As the server binds: a connection of an earlier run waiting out its close is no obstacle.
  const int reuse = 1;
  setsockopt(probe, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(465);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool free = bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(probe);
  if (!free) {
    // The test is skipped, not failed, when the port cannot be bound, for example without the
    // right to bind low ports.
    GTEST_SKIP() << "127.0.0.1:465 cannot be bound here";
  }
  const auto peer =
      startPeer("implicit",
                {(folder_ / "server.pem").string(), (folder_ / "server.key").string(), "465"}, 465);
  ASSERT_TRUE(peer->port() != 0);
  const bool sent = sendWithLogin("server.pem");
  ASSERT_TRUE(sent) << ::testing::PrintToString(failures_.warnings);
  EXPECT_THAT(message(1), HasSubstr("login: reporter\nencrypted: yes\n"));
}

// Each mode makes the peer misbehave at one step: 554 at the greeting, 550 for the recipient, or
// closing the connection after DATA's 354. For each case, the warning's opening and a piece of its
// transcript are checked. Closing during DATA gives the "Error into" prefix instead of the
// connection line.
TEST_F(SmtpDelivery, FailuresCarryTheTranscript) {
  const struct {
    const char* mode;
    const char* start;
    const char* contains;
  } cases[] = {
      {"greeting554", "[SMTP] Connected to 127.0.0.1 port ", "\r\n554 no service here\r\n"},
      {"reject-rcpt", "[SMTP] Connected to 127.0.0.1 port ",
       "RCPT TO:<ana@example.test>\r\n550 5.1.1"},
      {"close-in-data", "[SMTP] Error into \"", "DATA\r\n354 go on\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    // Each case clears the warnings and starts its own peer. That peer is destroyed when its
    // pointer leaves scope at the end of the iteration.
    failures_.warnings.clear();
    const auto peer = startPeer(c.mode);
    ASSERT_TRUE(peer->port() != 0);
    EXPECT_FALSE(send("ana@example.test"));
    ASSERT_EQ(failures_.warnings.size(), 1u);
    EXPECT_THAT(failures_.warnings[0], StartsWith(c.start));
    EXPECT_THAT(failures_.warnings[0], HasSubstr(c.contains));
  }
}

TEST_F(SmtpDelivery, RefusedConnectionAndNoRecipients) {
  // A free loopback port has no listener, so the connection is refused and the system's text
  // appears quoted in the warning.
  delivery_.port = zltest::freeLoopbackPort();
  EXPECT_FALSE(send("ana@example.test"));
  ASSERT_EQ(failures_.warnings.size(), 1u);
  EXPECT_EQ(failures_.warnings[0], "[SMTP] Connection error: \"Connection refused\"");
  failures_.warnings.clear();
  // An empty recipients text sends nothing and fails.
  EXPECT_FALSE(send(" ; "));
  // Having nothing to send is a failure, but it gives no warning.
  EXPECT_THAT(failures_.warnings, ::testing::IsEmpty());
}

TEST_F(SmtpDelivery, DirectDeliveryAsksTheExchangerAndNeverLogsIn) {
  // A DNS peer answers for two domains, each mapped to localhost. The resolver is then pointed at
  // this peer on 127.0.0.1.
  const zltest::PeerProcess dns({kDnsPeer, "example.test,localhost,10", "other.test,localhost,5"});
  ASSERT_TRUE(dns.port() != 0);
  overrideDnsServers({"127.0.0.1"}, dns.port());
  const auto peer = startPeer("plain");
  ASSERT_TRUE(peer->port() != 0);
  // Direct delivery looks up each recipient's domain, so the configured server name is never used.
  // The credentials set here are ignored, so the recorded login stays empty.
  delivery_.direct = true;
  delivery_.server = "unused.invalid";
  delivery_.user = "reporter";
  delivery_.password = "s3cret pass";
  const bool sent = send("ana@example.test,bia@other.test");
  EXPECT_TRUE(sent) << ::testing::PrintToString(failures_.warnings);
  EXPECT_THAT(message(1), HasSubstr("rcpt: ana@example.test\nlogin: \n"));
  EXPECT_THAT(message(2), HasSubstr("rcpt: bia@other.test\nlogin: \n"));

  // A domain without an exchanger ends the loop: the delivery fails, also after a success.
  failures_.warnings.clear();
  // The first address is stored as message-3. The unresolved domain then stops the loop before the
  // last address, so no message-4 exists.
  EXPECT_FALSE(send("ana@example.test;carla@nowhere.test;bia@other.test"));
  EXPECT_EQ(failures_.warnings,
            std::vector<std::string>{"[SMTP] Cannot resolve the \"nowhere.test\" MX record."});
  EXPECT_TRUE(std::filesystem::exists(inbox_ / "message-3.txt"));
  EXPECT_FALSE(std::filesystem::exists(inbox_ / "message-4.txt"));
  // Called after the last check, so the override set above does not outlive this test's DNS peer.
  overrideDnsServers({}, 53);
}

}  // namespace
}  // namespace zentralog
