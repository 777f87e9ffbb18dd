/*
 * Queries the X server through XCB on a connection of its own, one per call or per
 * TX11ClientWindows object. EWMH root properties give the client lists and the active window,
 * _NET_WM_PID gives a window's process, and a _NET_ACTIVE_WINDOW client message asks for
 * activation. TX11ClientWindows::open() looks up its four atoms once; the object owns its
 * connection and disconnects when destroyed. Each reply is heap memory freed through FreeDeleter.
 */
#include "reporter/ui/x11_client_windows.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace zentralog {

namespace {

struct FreeDeleter {
  void operator()(void* reply) const { std::free(reply); }
};

// only_if_exists=1: an atom the server does not know is not created, and that case, like a failed
// reply, gives XCB_ATOM_NONE.
xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
  const std::unique_ptr<xcb_intern_atom_reply_t, FreeDeleter> reply(
      xcb_intern_atom_reply(connection,
                            xcb_intern_atom(connection, /*only_if_exists=*/1,
                                            static_cast<std::uint16_t>(std::strlen(name)), name),
                            nullptr));
  return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// The 32-bit values of `property` on `window`; an error or a missing property gives none.
std::vector<std::uint32_t> values(xcb_connection_t* connection, xcb_window_t window,
                                  xcb_atom_t property, xcb_atom_t type) {
  // Reads from offset 0 at most 4096 32-bit units; a longer list is cut there.
  const std::unique_ptr<xcb_get_property_reply_t, FreeDeleter> reply(xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, window, property, type, 0, 4096), nullptr));
  // Any other format, including 0 for a missing property, gives no values.
  if (!reply || reply->format != 32) {
    return {};
  }
  const auto* first = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
  // The value length is in bytes: three windows give 12 bytes and so three values.
  return {first, first + xcb_get_property_value_length(reply.get()) / 4};
}

// The window with the input focus, none when the focus is nowhere or follows the pointer.
xcb_window_t focusWindow(xcb_connection_t* connection) {
  const std::unique_ptr<xcb_get_input_focus_reply_t, FreeDeleter> focus(
      xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
  if (!focus || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT) {
    return XCB_WINDOW_NONE;
  }
  return focus->focus;
}

}  // namespace

// Takes _NET_ACTIVE_WINDOW, else the X input focus: its top-left in root coordinates comes from
// translating (0,0), its size from the geometry. Gives nullopt when there is no such window, when
// it is the root, or when a reply fails.
std::optional<TX11WindowRect> foregroundWindowRect() {
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  // The closer disconnects on each return, an errored connection included.
  const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> closer(connection,
                                                                              &xcb_disconnect);
  if (connection == nullptr || xcb_connection_has_error(connection) != 0) {
    return std::nullopt;
  }
  // The root of the first screen in the setup.
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  const xcb_atom_t activeAtom = atom(connection, "_NET_ACTIVE_WINDOW");
  const auto active = activeAtom == XCB_ATOM_NONE
                          ? std::vector<std::uint32_t>()
                          : values(connection, root, activeAtom, XCB_ATOM_WINDOW);
  const xcb_window_t window = !active.empty() && active.front() != XCB_WINDOW_NONE
                                  ? active.front()
                                  : focusWindow(connection);
  if (window == XCB_WINDOW_NONE || window == root) {
    return std::nullopt;
  }
  const std::unique_ptr<xcb_get_geometry_reply_t, FreeDeleter> geometry(
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
  const std::unique_ptr<xcb_translate_coordinates_reply_t, FreeDeleter> origin(
      xcb_translate_coordinates_reply(
          connection, xcb_translate_coordinates(connection, window, root, 0, 0), nullptr));
  if (!geometry || !origin) {
    return std::nullopt;
  }
  // Width and height are the geometry's, which leave out the border.
  return TX11WindowRect{origin->dst_x, origin->dst_y, geometry->width, geometry->height};
}

std::unique_ptr<TX11ClientWindows> TX11ClientWindows::open() {
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  if (connection == nullptr || xcb_connection_has_error(connection) != 0) {
    // Also frees the object of a connection that failed.
    xcb_disconnect(connection);
    return nullptr;
  }
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  std::unique_ptr<TX11ClientWindows> windows(new TX11ClientWindows(connection, root));
  windows->clientList_ = atom(connection, "_NET_CLIENT_LIST");
  windows->clientListStacking_ = atom(connection, "_NET_CLIENT_LIST_STACKING");
  windows->wmPid_ = atom(connection, "_NET_WM_PID");
  windows->activeWindow_ = atom(connection, "_NET_ACTIVE_WINDOW");
  if (windows->clientList_ == XCB_ATOM_NONE || windows->clientListStacking_ == XCB_ATOM_NONE ||
      windows->wmPid_ == XCB_ATOM_NONE || windows->activeWindow_ == XCB_ATOM_NONE) {
    // Any missing atom gives null, and the destructor closes the connection.
    return nullptr;
  }
  return windows;
}

TX11ClientWindows::TX11ClientWindows(xcb_connection_t* connection, std::uint32_t root)
    : connection_(connection), root_(root) {}

TX11ClientWindows::~TX11ClientWindows() {
  xcb_disconnect(connection_);
}

std::vector<TX11Window> TX11ClientWindows::mappingOrder() const {
  // The client list in the window manager's mapping order.
  return values(connection_, root_, clientList_, XCB_ATOM_WINDOW);
}

std::vector<TX11Window> TX11ClientWindows::stackingOrder() const {
  return values(connection_, root_, clientListStacking_, XCB_ATOM_WINDOW);
}

std::optional<std::uint32_t> TX11ClientWindows::processOf(TX11Window window) const {
  const auto pid = values(connection_, window, wmPid_, XCB_ATOM_CARDINAL);
  // The first value of _NET_WM_PID; a window without it gives nullopt.
  return pid.empty() ? std::nullopt : std::optional(pid.front());
}

TX11Window TX11ClientWindows::activeWindow() const {
  const auto active = values(connection_, root_, activeWindow_, XCB_ATOM_WINDOW);
  // 0 when the property is missing, the same value as XCB_WINDOW_NONE.
  return active.empty() ? 0 : active.front();
}

void TX11ClientWindows::activate(TX11Window window) const {
  // Zero-initialised, so the remaining data words, among them the requester's currently active
  // window, are 0.
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = activeWindow_;
  // Source 2: a request on the user's behalf.
  message.data.data32[0] = 2;
  message.data.data32[1] = XCB_CURRENT_TIME;
  // Sent to the root with the substructure masks, so it goes to the window manager; propagate is
  // 0.
  xcb_send_event(connection_, 0, root_,
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&message));
  // A round trip: the request has reached the server before the caller may close the
  // connection, which would otherwise drop it at times.
  std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

}  // namespace zentralog
