// Failure texts of the driver.
#include "dbx/driver/driver_failure.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "dbx/driver/fb_client.h"
#include "dbx/driver/lost_connection.h"

namespace dbx::driver {

// At most 2047 bytes are copied, so the terminator always fits. When the text was cut, length
// steps back until message[length] is a lead byte, which drops the partial character. Example: for
// a 3000-byte text, if byte 2047 is the second byte of a two-byte character starting at 2046, 2046
// bytes are copied.
void DriverFailure::store(DbxError* error) const {
  error->code = code_;
  error->sqlCode = sqlCode_;
  error->gdsCode = gdsCode_;
  error->connectionLost = connectionLost_ ? 1 : 0;
  const std::string_view message = what();
  size_t length = std::min(message.size(), sizeof(error->message) - 1);
  // Step back over UTF-8 continuation bytes so the text is not cut inside a character.
  if (length < message.size()) {
    while (length > 0 && (static_cast<unsigned char>(message[length]) & 0xC0) == 0x80)
      --length;
  }
  std::memcpy(error->message, message.data(), length);
  error->message[length] = '\0';
}

void raiseStatus(const FbClient& client, const ISC_STATUS* status) {
  std::string message;
  char line[1024];
  const ISC_STATUS* cursor = status;
  // fb_interpret moves cursor past each message it renders and returns 0 once the vector holds no
  // more. The lines are joined with '\n', and status[1] is passed on as the first status code.
  while (client.interpret(line, sizeof(line), &cursor) > 0) {
    if (!message.empty())
      message += '\n';
    message += line;
  }
  throw DriverFailure(DBX_ERROR_DATABASE, message, int(client.sqlcode(status)), status[1],
                      reportsLostConnection(status));
}

}  // namespace dbx::driver
