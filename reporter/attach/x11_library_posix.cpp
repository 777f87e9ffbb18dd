#include "reporter/attach/x11_library.h"

#include <dlfcn.h>

namespace zentralog {
namespace {

template <typename Function>
bool bind(void* library, const char* name, Function& function) {
  function = library == nullptr ? nullptr : reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

TX11Library* load() {
  static TX11Library library{};
  void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  if (x11 == nullptr) {
    return nullptr;
  }
  const bool complete = bind(x11, "XOpenDisplay", library.OpenDisplay) &&
                        bind(x11, "XCloseDisplay", library.CloseDisplay) &&
                        bind(x11, "XDefaultRootWindow", library.DefaultRoot) &&
                        bind(x11, "XGetInputFocus", library.GetInputFocus) &&
                        bind(x11, "XInternAtom", library.InternAtom) &&
                        bind(x11, "XGetWindowProperty", library.GetWindowProperty) &&
                        bind(x11, "XQueryTree", library.QueryTree) &&
                        bind(x11, "XGetWindowAttributes", library.GetWindowAttributes) &&
                        bind(x11, "XTranslateCoordinates", library.TranslateCoordinates) &&
                        bind(x11, "XGetImage", library.GetImage) &&
                        bind(x11, "XQueryPointer", library.QueryPointer) &&
                        bind(x11, "XFree", library.Free) && bind(x11, "XSync", library.Sync) &&
                        bind(x11, "XSetErrorHandler", library.SetErrorHandler);
  if (!complete) {
    return nullptr;
  }
  // The cursor and the monitors are extras: without them the capture goes on.
  bind(dlopen("libXfixes.so.3", RTLD_NOW | RTLD_LOCAL), "XFixesGetCursorImage",
       library.FixesGetCursorImage);
  void* xinerama = dlopen("libXinerama.so.1", RTLD_NOW | RTLD_LOCAL);
  if (!bind(xinerama, "XineramaIsActive", library.XineramaIsActive) ||
      !bind(xinerama, "XineramaQueryScreens", library.XineramaQueryScreens)) {
    library.XineramaIsActive = nullptr;
    library.XineramaQueryScreens = nullptr;
  }
  return &library;
}

}  // namespace

const TX11Library* x11Library() {
  static const TX11Library* library = load();
  return library;
}

}  // namespace zentralog
