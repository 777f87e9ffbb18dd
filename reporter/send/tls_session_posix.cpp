/*
 * Wraps OpenSSL so that a socket the session does not own can carry TLS. The constructor builds a
 * context and an SSL object, binds them to the socket, sets the name or address to verify, runs
 * the blocking handshake, and then makes the socket non-blocking. write loops over SSL_write and
 * polls the socket for up to 30 seconds whenever OpenSSL wants to read or write. read and pending
 * never wait. Failure reasons are collected from OpenSSL's error queue into State::error, which
 * lastError hands to the socket class.
 */
#include "reporter/send/tls_session.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>

#include "reporter/send/zentra_socket_error.h"

namespace zentralog {

// Kept behind a pointer so the header needs no OpenSSL types. A throwing constructor never reaches
// the destructor, so the constructor frees this itself on failure.
struct TlsSession::State {
  SSL_CTX* context = nullptr;
  SSL* ssl = nullptr;
  int socket = -1;
  std::string error;
};

namespace {

// Drains the whole error queue into one text joined by "; ". When an SSL object is given, it adds
// the certificate verification result unless that is X509_V_OK. For example, two queued errors and
// a failed verification give three parts. If nothing was recorded, it falls back to "TLS failure".
std::string openSslReason(SSL* ssl) {
  std::string text;
  for (unsigned long code = ERR_get_error(); code != 0; code = ERR_get_error()) {
    char buffer[256];
    ERR_error_string_n(code, buffer, sizeof buffer);
    text += text.empty() ? "" : "; ";
    text += buffer;
  }
  if (ssl != nullptr) {
    const long verify = SSL_get_verify_result(ssl);
    if (verify != X509_V_OK) {
      text += text.empty() ? "" : "; ";
      text += X509_verify_cert_error_string(verify);
    }
  }
  return text.empty() ? "TLS failure" : text;
}

// Chooses how the host is checked. Only a text that inet_pton accepts as IPv4 is matched against
// the certificate's IP entries; any other text is treated as a name.
bool isDottedAddress(const std::string& host) {
  in_addr address{};
  return inet_pton(AF_INET, host.c_str(), &address) == 1;
}

}  // namespace

TlsSession::TlsSession(int socket, const std::string& host) : state_(new State) {
  state_->socket = socket;
  // Cleared so that openSslReason reports only errors raised by this handshake.
  ERR_clear_error();
  state_->context = SSL_CTX_new(TLS_client_method());
  bool ready = state_->context != nullptr;
  if (ready) {
    // TLS 1.2 is the lowest version offered. With SSL_VERIFY_PEER and no callback, SSL_connect
    // fails when the chain does not verify.
    SSL_CTX_set_min_proto_version(state_->context, TLS1_2_VERSION);
    SSL_CTX_set_verify(state_->context, SSL_VERIFY_PEER, nullptr);
    ready = SSL_CTX_set_default_verify_paths(state_->context) == 1;
  }
  if (ready) {
    state_->ssl = SSL_new(state_->context);
    ready = state_->ssl != nullptr && SSL_set_fd(state_->ssl, socket) == 1;
  }
  if (ready) {
    X509_VERIFY_PARAM* param = SSL_get0_param(state_->ssl);
    // An address gets no SNI, because SNI carries host names only. A name is both sent as SNI and
    // set as the name the certificate must match.
    ready = isDottedAddress(host) ? X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str()) == 1
                                  : (SSL_set_tlsext_host_name(state_->ssl, host.c_str()) == 1 &&
                                     SSL_set1_host(state_->ssl, host.c_str()) == 1);
  }
  // One path serves every failure. The reason is built before freeing because openSslReason reads
  // the verify result from the SSL object.
  if (!ready || SSL_connect(state_->ssl) != 1) {
    const std::string reason = "TLS handshake failed: \"" + openSslReason(state_->ssl) + "\"";
    if (state_->ssl != nullptr) {
      SSL_free(state_->ssl);
    }
    SSL_CTX_free(state_->context);
    delete state_;
    state_ = nullptr;
    throw EZentraSocketError(reason);
  }
  // Reads must never wait for a record that is not application data (a session ticket).
  fcntl(socket, F_SETFL, fcntl(socket, F_GETFL) | O_NONBLOCK);
}

TlsSession::~TlsSession() {
  SSL_free(state_->ssl);
  SSL_CTX_free(state_->context);
  delete state_;
}

// SSL_write may accept only part of the data, so this loops until every byte is taken. WANT_WRITE
// waits for POLLOUT and WANT_READ waits for POLLIN, each for at most 30000 ms. The result is
// either `count` or -1, with the reason stored for lastError.
long TlsSession::write(const void* bytes, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    ERR_clear_error();
    const int n = SSL_write(state_->ssl, static_cast<const char*>(bytes) + done,
                            static_cast<int>(count - done));
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    const int reason = SSL_get_error(state_->ssl, n);
    if (reason != SSL_ERROR_WANT_WRITE && reason != SSL_ERROR_WANT_READ) {
      state_->error = openSslReason(nullptr);
      return -1;
    }
    pollfd wait{state_->socket,
                static_cast<short>(reason == SSL_ERROR_WANT_WRITE ? POLLOUT : POLLIN), 0};
    if (poll(&wait, 1, 30000) <= 0) {
      state_->error = "TLS write timed out";
      return -1;
    }
  }
  return static_cast<long>(done);
}

// SSL_pending counts only bytes already decrypted. When it is 0, a one-byte peek on the
// non-blocking socket makes OpenSSL decrypt a waiting record, so that data still encrypted in the
// socket is seen. A peek that fails or would block reports 0.
long TlsSession::pending() {
  if (const int ready = SSL_pending(state_->ssl); ready > 0) {
    return ready;
  }
  char probe = 0;
  ERR_clear_error();
  if (SSL_peek(state_->ssl, &probe, 1) <= 0) {
    return 0;
  }
  return SSL_pending(state_->ssl);
}

// On the non-blocking socket, WANT_READ or WANT_WRITE means no whole record has arrived yet; that
// is reported as 0 so the caller simply polls again. A close notification from the server becomes
// "connection closed".
long TlsSession::read(void* buffer, std::size_t size) {
  ERR_clear_error();
  const int n = SSL_read(state_->ssl, buffer, static_cast<int>(size));
  if (n > 0) {
    return n;
  }
  const int reason = SSL_get_error(state_->ssl, n);
  if (reason == SSL_ERROR_WANT_READ || reason == SSL_ERROR_WANT_WRITE) {
    return 0;
  }
  state_->error = reason == SSL_ERROR_ZERO_RETURN ? "connection closed" : openSslReason(nullptr);
  return -1;
}

// Sends the close notification without waiting for the server's, so closing does not block on the
// peer.
void TlsSession::shutdown() noexcept {
  SSL_shutdown(state_->ssl);
}

std::string TlsSession::lastError() const {
  return state_->error;
}

}  // namespace zentralog
