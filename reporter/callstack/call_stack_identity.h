// The error identity: a short checksum that is the same for errors of one class raised
// along the same lines of code.
#ifndef REPORTER_CALLSTACK_CALL_STACK_IDENTITY_H_
#define REPORTER_CALLSTACK_CALL_STACK_IDENTITY_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "reporter/callstack/zentra_stack_list.h"

namespace zentralog {

// 4 upper-case hexadecimal digits: the CRC-16/XMODEM of the class name followed, for every
// row with line information of the first row's thread, by its unit, class and procedure
// names and its lines from procedure start (decimal), without separators. Rows of the
// reporter's own code (namespace zentralog) are left out: a stale one found by the scan
// would make a repeat of an error look new. Lines from procedure start rather than lines,
// so edits elsewhere in a unit keep the identity.
std::string callStackIdentity(std::string_view className, const TZentraStackList& stack);

// CRC-16 with polynomial 0x1021, initial value 0, no reflection and no final XOR.
std::uint16_t crc16Xmodem(std::string_view bytes);

}  // namespace zentralog

#endif  // REPORTER_CALLSTACK_CALL_STACK_IDENTITY_H_
