// What had the user's attention when an exception was captured: the program's active
// top-level window and the control with the keyboard focus. The reporter core knows no
// window system; a window-system part of the reporter registers the provider that reads
// them.
#ifndef REPORTER_REPORT_ACTIVE_WINDOW_TEXTS_H_
#define REPORTER_REPORT_ACTIVE_WINDOW_TEXTS_H_

#include <string>

namespace zentralog {

// Class names and texts, single line and at most 256 characters each as the provider
// gives them; empty when there is no such window or control, or no provider.
struct ActiveWindowTexts {
  std::string formClass;
  std::string formText;
  std::string controlClass;
  std::string controlText;
};

// Reads the texts for the calling thread's capture; must return soon and never throw.
using ActiveWindowTextsProvider = ActiveWindowTexts (*)();

// Sets the provider (null removes it). Safe before the reporter starts and from any thread.
void setActiveWindowTextsProvider(ActiveWindowTextsProvider provider);

// The provider's texts, or empty texts without a provider.
ActiveWindowTexts readActiveWindowTexts();

}  // namespace zentralog

#endif  // REPORTER_REPORT_ACTIVE_WINDOW_TEXTS_H_
