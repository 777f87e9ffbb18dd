/*
 * Binds the X libraries at run time into one static table of function pointers, built once by
 * x11Library through load. All fourteen core libX11 functions must resolve, or the result is null.
 * The XFixes cursor function and the two Xinerama functions are optional and stay null when they
 * are missing. No handle is ever closed, so the bound pointers stay valid for the life of the
 * process.
 */
#include "reporter/attach/x11_library.h"

#include <dlfcn.h>

#include "platform/library_symbol.h"

namespace zentralog {
namespace {

using platform::bindLibraryFunction;

TX11Library* load() {
  static TX11Library library{};
  // RTLD_NOW resolves the symbols at load time, and RTLD_LOCAL keeps them out of the global symbol
  // namespace.
  void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  if (x11 == nullptr) {
    return nullptr;
  }
  const bool complete =
      bindLibraryFunction(x11, "XOpenDisplay", library.OpenDisplay) &&
      bindLibraryFunction(x11, "XCloseDisplay", library.CloseDisplay) &&
      bindLibraryFunction(x11, "XDefaultRootWindow", library.DefaultRoot) &&
      bindLibraryFunction(x11, "XGetInputFocus", library.GetInputFocus) &&
      bindLibraryFunction(x11, "XInternAtom", library.InternAtom) &&
      bindLibraryFunction(x11, "XGetWindowProperty", library.GetWindowProperty) &&
      bindLibraryFunction(x11, "XQueryTree", library.QueryTree) &&
      bindLibraryFunction(x11, "XGetWindowAttributes", library.GetWindowAttributes) &&
      bindLibraryFunction(x11, "XTranslateCoordinates", library.TranslateCoordinates) &&
      bindLibraryFunction(x11, "XGetImage", library.GetImage) &&
      bindLibraryFunction(x11, "XQueryPointer", library.QueryPointer) &&
      bindLibraryFunction(x11, "XFree", library.Free) &&
      bindLibraryFunction(x11, "XSync", library.Sync) &&
      bindLibraryFunction(x11, "XSetErrorHandler", library.SetErrorHandler);
  if (!complete) {
    return nullptr;
  }
  // The cursor and the monitors are extras: without them the capture goes on.
  bindLibraryFunction(dlopen("libXfixes.so.3", RTLD_NOW | RTLD_LOCAL), "XFixesGetCursorImage",
                      library.FixesGetCursorImage);
  void* xinerama = dlopen("libXinerama.so.1", RTLD_NOW | RTLD_LOCAL);
  // The two Xinerama functions are bound together or not at all, so callers can test a single
  // pointer.
  if (!bindLibraryFunction(xinerama, "XineramaIsActive", library.XineramaIsActive) ||
      !bindLibraryFunction(xinerama, "XineramaQueryScreens", library.XineramaQueryScreens)) {
    library.XineramaIsActive = nullptr;
    library.XineramaQueryScreens = nullptr;
  }
  return &library;
}

}  // namespace

const TX11Library* x11Library() {
  // A function-local static is initialized once even under concurrent first calls, and a failed
  // load is remembered as null.
  static const TX11Library* library = load();
  return library;
}

}  // namespace zentralog
