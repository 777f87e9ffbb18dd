/*
 * Captures the X11 screen into a TScreenImage through TX11Library's function table, whose Xinerama
 * and XFixes entries may be null. captureScreen opens its own display under captureLock and marks
 * it in ourDisplay so that ignoreOurErrors swallows its errors. It then picks the area: the active
 * top-level window, or the union of this process's windows widened to whole monitors, or else the
 * whole root window. Capture copies the visible pixels in blue-green-red order and draws a frame
 * around the focused window and the pointer. ScopedDisplay closes the display and clears
 * ourDisplay when the capture returns.
 */
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <climits>
#include <mutex>
#include <vector>

#include "reporter/attach/screen_drawing.h"
#include "reporter/attach/screenshot.h"
#include "reporter/attach/x11_library.h"

namespace zentralog {
namespace {

// The display of the capture under way. X errors on it (a window that went away while it
// was looked at) are expected and ignored; errors on the program's own connections go to the
// handler that was there before.
std::atomic<Display*> ourDisplay{nullptr};
std::atomic<XErrorHandler> previousHandler{nullptr};

int ignoreOurErrors(Display* display, XErrorEvent* event) {
  if (display == ourDisplay.load()) {
    return 0;
  }
  const XErrorHandler previous = previousHandler.load();
  return previous != nullptr ? previous(display, event) : 0;
}

void installErrorHandler(const TX11Library& x11) {
  static std::once_flag installed;
  // call_once keeps the handler from being installed twice. A second install would make
  // previousHandler point at ignoreOurErrors itself and recurse without end on other connections'
  // errors.
  std::call_once(installed, [&] { previousHandler = x11.SetErrorHandler(ignoreOurErrors); });
}

class ScopedDisplay final {
 public:
  ScopedDisplay(const TX11Library& x11, Display* display) : x11_(x11), display_(display) {
    // Set even for a null display; captureScreen returns at once in that case, and the destructor
    // clears it.
    ourDisplay = display;
  }
  ~ScopedDisplay() {
    if (display_ != nullptr) {
      x11_.CloseDisplay(display_);
    }
    ourDisplay = nullptr;
  }
  ScopedDisplay(const ScopedDisplay&) = delete;
  ScopedDisplay& operator=(const ScopedDisplay&) = delete;
  Display* get() const { return display_; }

 private:
  const TX11Library& x11_;
  Display* display_;
};

struct Capture {
  const TX11Library& x11;
  Display* display;
  Window root;
  TScreenRect screen;

  // The window's rectangle on the screen; empty when it is gone or not viewable.
  TScreenRect rectOf(Window window, bool viewableOnly) const {
    XWindowAttributes attributes{};
    if (x11.GetWindowAttributes(display, window, &attributes) == 0 ||
        (viewableOnly && attributes.map_state != IsViewable)) {
      return {};
    }
    int x = 0;
    int y = 0;
    Window child = 0;
    // Translating the window's own origin (0,0) into root coordinates gives its top-left corner on
    // the screen.
    if (x11.TranslateCoordinates(display, window, root, 0, 0, &x, &y, &child) == 0) {
      return {};
    }
    return {x, y, x + attributes.width, y + attributes.height};
  }

  std::vector<Window> children(Window window) const {
    Window rootReturn = 0;
    Window parent = 0;
    Window* list = nullptr;
    unsigned int count = 0;
    std::vector<Window> result;
    if (x11.QueryTree(display, window, &rootReturn, &parent, &list, &count) != 0 &&
        list != nullptr) {
      // QueryTree's list is copied and freed right away, so callers hold no Xlib memory.
      result.assign(list, list + count);
      x11.Free(list);
    }
    return result;
  }

  Window parentOf(Window window) const {
    Window rootReturn = 0;
    Window parent = 0;
    Window* list = nullptr;
    unsigned int count = 0;
    if (x11.QueryTree(display, window, &rootReturn, &parent, &list, &count) == 0) {
      // 0 stands for failure; topLevel then gives up.
      return 0;
    }
    if (list != nullptr) {
      x11.Free(list);
    }
    return parent;
  }

  // The first 32-bit item of a CARDINAL or WINDOW property; nothing when absent.
  std::optional<unsigned long> property(Window window, const char* name, Atom type) const {
    // only_if_exists is True, so a name that was never interned yields None and no atom is
    // created.
    const Atom atom = x11.InternAtom(display, name, True);
    if (atom == None) {
      return std::nullopt;
    }
    Atom actualType = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (x11.GetWindowProperty(display, window, atom, 0, 1, False, type, &actualType, &format,
                              &items, &after, &data) != Success) {
      return std::nullopt;
    }
    std::optional<unsigned long> value;
    // Xlib returns format-32 items as unsigned long, so the one item is read as that type. A value
    // of another type or size is left out.
    if (data != nullptr && actualType == type && format == 32 && items == 1) {
      value = *reinterpret_cast<unsigned long*>(data);
    }
    if (data != nullptr) {
      x11.Free(data);
    }
    return value;
  }

  // The child of the root that holds `window`: its frame when a window manager reparented it.
  Window topLevel(Window window) const {
    // Walks up the parents until the root, with 64 steps as the bound. A failed query (parent 0)
    // or too long a chain gives 0.
    for (int depth = 0; window != 0 && depth < 64; ++depth) {
      const Window parent = parentOf(window);
      if (parent == root || parent == 0) {
        return parent == root ? window : 0;
      }
      window = parent;
    }
    return 0;
  }

  Window activeWindow() const {
    if (const auto active = property(root, "_NET_ACTIVE_WINDOW", XA_WINDOW);
        active && *active != 0) {
      return static_cast<Window>(*active);
    }
    Window focus = 0;
    int revert = 0;
    x11.GetInputFocus(display, &focus, &revert);
    // PointerRoot means focus follows the pointer, so there is no single window to take.
    return focus == PointerRoot ? 0 : focus;
  }

  // Whether `window` or a window below it, a few levels down, belongs to this process.
  bool ownedByUs(Window window, int depth) const {
    // The pid is matched on the window itself, then on its children down to `depth` levels,
    // because a reparenting window manager puts the client below its frame.
    if (const auto pid = property(window, "_NET_WM_PID", XA_CARDINAL);
        pid && *pid == static_cast<unsigned long>(getpid())) {
      return true;
    }
    if (depth == 0) {
      return false;
    }
    for (const Window child : children(window)) {
      if (ownedByUs(child, depth - 1)) {
        return true;
      }
    }
    return false;
  }

  // The union of this process's viewable top-level windows of positive width.
  std::optional<TScreenRect> ownWindows() const {
    std::optional<TScreenRect> area;
    for (const Window frame : children(root)) {
      const TScreenRect rect = rectOf(frame, /*viewableOnly=*/true);
      // Depth 2 reaches a client under a frame and one more level below it.
      if (rect.Width() <= 0 || !ownedByUs(frame, 2)) {
        continue;
      }
      if (!area) {
        area = rect;
        continue;
      }
      area->left = std::min(area->left, rect.left);
      area->top = std::min(area->top, rect.top);
      area->right = std::max(area->right, rect.right);
      area->bottom = std::max(area->bottom, rect.bottom);
    }
    return area;
  }

  std::vector<TScreenRect> monitors() const {
    std::vector<TScreenRect> result;
    // A null XineramaIsActive entry is treated like inactive Xinerama, so no monitors are known.
    if (x11.XineramaIsActive == nullptr || x11.XineramaIsActive(display) == 0) {
      return result;
    }
    int count = 0;
    TXineramaScreen* screens = x11.XineramaQueryScreens(display, &count);
    for (int i = 0; screens != nullptr && i < count; ++i) {
      result.push_back({screens[i].x, screens[i].y, screens[i].x + screens[i].width,
                        screens[i].y + screens[i].height});
    }
    if (screens != nullptr) {
      x11.Free(screens);
    }
    return result;
  }

  // The area widened to the monitors nearest its top-left and bottom-right corners; the
  // whole screen when the monitors cannot be asked.
  TScreenRect widenedToMonitors(const TScreenRect& area) const {
    const std::vector<TScreenRect> all = monitors();
    if (all.empty()) {
      return screen;
    }
    const auto nearest = [&](int x, int y) {
      const auto distance = [&](const TScreenRect& m) {
        // Distance from a point to a monitor, zero inside it; right and bottom are exclusive,
        // hence the +1. Example: with monitors {0,0,1920,1080} and {1920,0,3840,1080} and area
        // {1800,100,2000,500}, (1800,100) lies in the first and (1999,499) in the second, so the
        // result is {0,0,3840,1080}.
        const long dx = x < m.left ? m.left - x : x >= m.right ? x - m.right + 1 : 0;
        const long dy = y < m.top ? m.top - y : y >= m.bottom ? y - m.bottom + 1 : 0;
        return dx * dx + dy * dy;
      };
      return *std::min_element(all.begin(), all.end(), [&](const auto& a, const auto& b) {
        return distance(a) < distance(b);
      });
    };
    const TScreenRect first = nearest(area.left, area.top);
    const TScreenRect last = nearest(area.right - 1, area.bottom - 1);
    return {first.left, first.top, last.right, last.bottom};
  }

  // Copies the visible part of `area` from the root window into `image`.
  void copyPixels(const TScreenRect& area, TScreenImage& image) const {
    // Clipped to the screen; any part of `area` outside the root window stays black in the image.
    const int left = std::max(area.left, screen.left);
    const int top = std::max(area.top, screen.top);
    const int right = std::min(area.right, screen.right);
    const int bottom = std::min(area.bottom, screen.bottom);
    if (right <= left || bottom <= top) {
      return;
    }
    XImage* pixels = x11.GetImage(display, root, left, top, static_cast<unsigned>(right - left),
                                  static_cast<unsigned>(bottom - top), AllPlanes, ZPixmap);
    if (pixels == nullptr) {
      return;
    }
    // 32-bit little-endian pixels are read straight from the row; other layouts go through
    // get_pixel.
    const bool direct = pixels->bits_per_pixel == 32 && pixels->byte_order == LSBFirst;
    const int redShift = std::countr_zero(pixels->red_mask);
    const int greenShift = std::countr_zero(pixels->green_mask);
    const int blueShift = std::countr_zero(pixels->blue_mask);
    // Scales a channel to 0..255. Example: a 16-bit red mask 0xF800 gives shift 11 and maximum 31,
    // so value 16 becomes 16*255/31 = 131.
    const auto channel = [](unsigned long pixel, unsigned long mask, int shift) {
      const unsigned long value = (pixel & mask) >> shift;
      const unsigned long maximum = mask >> shift;
      return static_cast<std::uint8_t>(maximum == 0 ? 0 : value * 255 / maximum);
    };
    for (int y = 0; y < pixels->height; ++y) {
      // The output row starts at the clipped corner's offset inside `area`.
      std::uint8_t* out = image.Pixel(left - area.left, y + top - area.top);
      const auto* row =
          reinterpret_cast<const std::uint8_t*>(pixels->data) +
          static_cast<std::size_t>(y) * static_cast<std::size_t>(pixels->bytes_per_line);
      for (int x = 0; x < pixels->width; ++x, out += 3) {
        unsigned long pixel;
        if (direct) {
          const std::uint8_t* p = row + static_cast<std::size_t>(x) * 4;
          pixel = p[0] | p[1] << 8 | p[2] << 16 | static_cast<unsigned long>(p[3]) << 24;
        } else {
          pixel = pixels->f.get_pixel(pixels, x, y);
        }
        // Stored blue, green, red, the order in which the quantizer and the PNG writer read
        // pixels.
        out[0] = channel(pixel, pixels->blue_mask, blueShift);
        out[1] = channel(pixel, pixels->green_mask, greenShift);
        out[2] = channel(pixel, pixels->red_mask, redShift);
      }
    }
    pixels->f.destroy_image(pixels);
  }

  void drawFocus(const TScreenRect& area, TScreenImage& image) const {
    Window focus = 0;
    int revert = 0;
    x11.GetInputFocus(display, &focus, &revert);
    // None, PointerRoot and the root mean there is no focused window to frame.
    if (focus == None || focus == PointerRoot || focus == root) {
      return;
    }
    const TScreenRect rect = rectOf(focus, /*viewableOnly=*/false);
    if (rect.Width() <= 0 || rect.Height() <= 0) {
      return;
    }
    drawFocusFrame(image, {rect.left - area.left, rect.top - area.top, rect.right - area.left,
                           rect.bottom - area.top});
  }

  void drawPointer(const TScreenRect& area, TScreenImage& image) const {
    // A null FixesGetCursorImage entry leaves the pointer out of the image.
    if (x11.FixesGetCursorImage == nullptr) {
      return;
    }
    XFixesCursorImage* cursor = x11.FixesGetCursorImage(display);
    if (cursor == nullptr) {
      return;
    }
    TCursorShape shape;
    shape.width = cursor->width;
    shape.height = cursor->height;
    shape.hotX = cursor->xhot;
    shape.hotY = cursor->yhot;
    // Xlib hands the 32-bit pixels over in unsigned longs.
    shape.argb.assign(cursor->pixels,
                      cursor->pixels + static_cast<std::size_t>(shape.width) * shape.height);
    // The pointer's position is passed relative to the captured area.
    drawCursor(image, shape, cursor->x - area.left, cursor->y - area.top);
    x11.Free(cursor);
  }
};

std::mutex captureLock;

}  // namespace

std::optional<TScreenImage> captureScreen(bool activeWindowOnly) {
  const TX11Library* x11 = x11Library();
  if (x11 == nullptr) {
    return std::nullopt;
  }
  // captureLock serializes captures, because ourDisplay can name only one display at a time.
  const std::lock_guard guard(captureLock);
  // Installed before the display opens, so errors during the capture already reach it.
  installErrorHandler(*x11);
  const ScopedDisplay display(*x11, x11->OpenDisplay(nullptr));
  if (display.get() == nullptr) {
    return std::nullopt;
  }
  Capture capture{*x11, display.get(), x11->DefaultRoot(display.get()), {}};
  capture.screen = capture.rectOf(capture.root, /*viewableOnly=*/false);
  // A root window whose attributes cannot be read gives an empty rect, and then no image.
  if (capture.screen.Width() <= 0) {
    return std::nullopt;
  }
  TScreenRect area = capture.screen;
  if (activeWindowOnly) {
    const Window active = capture.topLevel(capture.activeWindow());
    const TScreenRect rect = active != 0 ? capture.rectOf(active, false) : TScreenRect{};
    // An active window that cannot be found or measured leaves the whole screen as the area.
    if (rect.Width() > 0 && rect.Height() > 0) {
      area = rect;
    }
  } else if (const auto own = capture.ownWindows()) {
    area = capture.widenedToMonitors(*own);
  }
  TScreenImage image = TScreenImage::Black(area.Width(), area.Height());
  capture.copyPixels(area, image);
  capture.drawFocus(area, image);
  capture.drawPointer(area, image);
  // Syncing while ourDisplay still names this display makes any error still pending for it reach
  // ignoreOurErrors before ScopedDisplay closes the connection.
  x11->Sync(display.get(), False);
  return image;
}

}  // namespace zentralog
