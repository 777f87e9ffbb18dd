// Runs the window's slots so that an exception escaping one reaches the central handler.
#ifndef APP_SLOT_GUARD_H_
#define APP_SLOT_GUARD_H_

#include "tapplication.h"

// Wraps the member function `slot` of `receiver` into a callable for QObject::connect. An
// exception that escapes the slot is handed to `Application->HandleException(receiver)`, so
// the flow ends there and the message loop goes on. The callable takes the slot's own
// parameters; signals with more arguments are accepted as usual.
template <typename Receiver, typename... Args>
auto guardedSlot(Receiver* receiver, void (Receiver::*slot)(Args...)) {
  return [receiver, slot](Args... args) {
    try {
      (receiver->*slot)(args...);
    } catch (...) {
      Application->HandleException(receiver);
    }
  };
}

#endif  // APP_SLOT_GUARD_H_
