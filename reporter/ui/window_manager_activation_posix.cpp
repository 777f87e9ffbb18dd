#include "reporter/ui/window_manager_activation.h"

#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace zentralog {

namespace {

struct ConnectionCloser {
  void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};

struct FreeDeleter {
  void operator()(void* reply) const { std::free(reply); }
};

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
  const std::unique_ptr<xcb_intern_atom_reply_t, FreeDeleter> reply(
      xcb_intern_atom_reply(connection,
                            xcb_intern_atom(connection, /*only_if_exists=*/1,
                                            static_cast<std::uint16_t>(std::strlen(name)), name),
                            nullptr));
  return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// The 32-bit values of `property` on `window`; an error or a missing property gives none.
std::unique_ptr<xcb_get_property_reply_t, FreeDeleter> property(xcb_connection_t* connection,
                                                                xcb_window_t window,
                                                                xcb_atom_t property,
                                                                xcb_atom_t type) {
  std::unique_ptr<xcb_get_property_reply_t, FreeDeleter> reply(xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, window, property, type, 0, 4096), nullptr));
  if (reply && reply->format != 32) {
    reply.reset();
  }
  return reply;
}

}  // namespace

bool activateOwnWindowThroughWindowManager() {
  const std::unique_ptr<xcb_connection_t, ConnectionCloser> connection(
      xcb_connect(nullptr, nullptr));
  if (!connection || xcb_connection_has_error(connection.get()) != 0) {
    return false;
  }
  xcb_connection_t* c = connection.get();
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  const xcb_atom_t clientList = atom(c, "_NET_CLIENT_LIST");
  const xcb_atom_t wmPid = atom(c, "_NET_WM_PID");
  const xcb_atom_t activeWindow = atom(c, "_NET_ACTIVE_WINDOW");
  if (clientList == XCB_ATOM_NONE || wmPid == XCB_ATOM_NONE || activeWindow == XCB_ATOM_NONE) {
    return false;
  }
  const auto clients = property(c, root, clientList, XCB_ATOM_WINDOW);
  if (!clients) {
    return false;
  }
  const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(clients.get()));
  const int count = xcb_get_property_value_length(clients.get()) / 4;
  const auto self = static_cast<std::uint32_t>(getpid());
  for (int i = 0; i < count; ++i) {
    const auto pid = property(c, windows[i], wmPid, XCB_ATOM_CARDINAL);
    if (!pid || xcb_get_property_value_length(pid.get()) < 4 ||
        *static_cast<const std::uint32_t*>(xcb_get_property_value(pid.get())) != self) {
      continue;
    }
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = windows[i];
    message.type = activeWindow;
    // Source 2: a request on the user's behalf, which window managers do not refuse.
    message.data.data32[0] = 2;
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
    return true;
  }
  return false;
}

}  // namespace zentralog
