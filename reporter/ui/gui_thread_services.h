// What the reporter asks of the program's own GUI thread: its events processed while it
// waits for a handling, the main window brought to the front, the clipboard and the beep.
// The reporter core knows no toolkit; the program's toolkit part registers the services.
#ifndef REPORTER_UI_GUI_THREAD_SERVICES_H_
#define REPORTER_UI_GUI_THREAD_SERVICES_H_

#include <string>

namespace zentralog {

struct TGuiThreadServices {
  // True when the calling thread is the program's GUI thread.
  bool (*isGuiThread)();
  // On the GUI thread: processes its pending events, dropping user input with a beep and
  // quit requests silently. False when an event's processing raised an exception.
  bool (*processWaitingEvents)();
  // From any thread: the main window restored when minimised and activated, through the GUI
  // thread, or through the window manager when the GUI thread does not answer in time.
  // False when neither could do it.
  bool (*bringMainWindowToFront)();
  // From any thread: `text` becomes the clipboard's contents, owned by the program (through
  // the GUI thread, at once or as soon as it processes events again).
  void (*copyToClipboard)(const std::string& text);
  // From any thread: the system's error sound.
  void (*beep)();
};

// Sets the services (null removes them); the object must outlive its registration.
void setGuiThreadServices(const TGuiThreadServices* services);

// The registered services, or null in a program without a GUI toolkit.
const TGuiThreadServices* guiThreadServices();

}  // namespace zentralog

#endif  // REPORTER_UI_GUI_THREAD_SERVICES_H_
