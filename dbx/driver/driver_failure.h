// The driver's internal failure, turned into a result code at the C interface.
#ifndef DBX_DRIVER_DRIVER_FAILURE_H_
#define DBX_DRIVER_DRIVER_FAILURE_H_

#include <ibase.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "dbx/driver/dbx_driver.h"

namespace dbx::driver {

struct FbClient;

// Raised inside the driver; the C functions catch it and copy it into their DbxError. The
// message is the std::runtime_error's own, so that whoever watches the raise can change
// it before the C function copies it.
class DriverFailure : public std::runtime_error {
 public:
  DriverFailure(int code, const std::string& message, int sqlCode = 0, std::intptr_t gdsCode = 0,
                bool connectionLost = false)
      : std::runtime_error(message),
        code_(code),
        sqlCode_(sqlCode),
        gdsCode_(gdsCode),
        connectionLost_(connectionLost) {}

  // Copies the failure into error, cutting the message on a UTF-8 character boundary.
  void store(DbxError* error) const;

 private:
  int code_;
  int sqlCode_;
  std::intptr_t gdsCode_;
  bool connectionLost_;
};

// True when an ISC status vector reports an error.
inline bool failed(const ISC_STATUS* status) {
  return status[0] == 1 && status[1] != 0;
}

// Raises the DriverFailure for a failed status vector: Firebird's texts (fb_interpret), one
// per line, with its SQLCODE, first status code and whether the attachment is lost.
[[noreturn]] void raiseStatus(const FbClient& client, const ISC_STATUS* status);

// Raises when status reports an error.
inline void check(const FbClient& client, const ISC_STATUS* status) {
  if (failed(status))
    raiseStatus(client, status);
}

}  // namespace dbx::driver

#endif  // DBX_DRIVER_DRIVER_FAILURE_H_
