// libX11 and libXfixes (and libXinerama when present) bound at run time, so that a program
// runs on machines without them and simply takes no screenshot.
#ifndef REPORTER_ATTACH_X11_LIBRARY_H_
#define REPORTER_ATTACH_X11_LIBRARY_H_

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace zentralog {

// One monitor as libXinerama reports it (its stable public layout).
struct TXineramaScreen {
  int screenNumber;
  short x;
  short y;
  short width;
  short height;
};

// The entry points; loaded once per process and never unloaded. Thread-safe to obtain.
struct TX11Library {
  Display* (*OpenDisplay)(const char*);
  int (*CloseDisplay)(Display*);
  Window (*DefaultRoot)(Display*);
  int (*GetInputFocus)(Display*, Window*, int*);
  Atom (*InternAtom)(Display*, const char*, Bool);
  int (*GetWindowProperty)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*,
                           unsigned long*, unsigned long*, unsigned char**);
  Status (*QueryTree)(Display*, Window, Window*, Window*, Window**, unsigned int*);
  Status (*GetWindowAttributes)(Display*, Window, XWindowAttributes*);
  Bool (*TranslateCoordinates)(Display*, Window, Window, int, int, int*, int*, Window*);
  XImage* (*GetImage)(Display*, Drawable, int, int, unsigned int, unsigned int, unsigned long, int);
  Bool (*QueryPointer)(Display*, Window, Window*, Window*, int*, int*, int*, int*, unsigned int*);
  int (*Free)(void*);
  int (*Sync)(Display*, Bool);
  XErrorHandler (*SetErrorHandler)(XErrorHandler);
  XFixesCursorImage* (*FixesGetCursorImage)(Display*);       // null without libXfixes
  Bool (*XineramaIsActive)(Display*);                        // null without libXinerama
  TXineramaScreen* (*XineramaQueryScreens)(Display*, int*);  // null without libXinerama
};

// The bound library, or null when libX11 or one of its entry points is missing.
const TX11Library* x11Library();

}  // namespace zentralog

#endif  // REPORTER_ATTACH_X11_LIBRARY_H_
