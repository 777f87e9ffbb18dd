// The screenshot under a private Xvfb display: a window of this process is drawn with a known
// picture, captured from another thread through the capture's own connection, and the PNG
// read back by png_check.py is compared pixel by pixel with the picture.
#include "reporter/attach/screenshot.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "reporter/support/whole_file.h"
#include "tests/support/child_process.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/scoped_temp_folder.h"

// Xlib's macros (None, Bool, Status) clash with gtest's names: included after it.
// clang-format off
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on

namespace zentralog {
namespace {

constexpr int kLeft = 50;
constexpr int kTop = 60;
constexpr int kWidth = 301;  // not a multiple of 4: the PNG must keep it
constexpr int kHeight = 157;

// The window's picture: vertical stripes of four colours, as 0xRRGGBB.
unsigned long pictureAt(int x, int /*y*/) {
  static constexpr unsigned long kColours[] = {0x204080, 0xF0E010, 0x10A030, 0xFFFFFF};
  return kColours[(x / 10) % 4];
}

// A window of this process (marked with its pid as window managers expect) showing the
// picture, on the display of $DISPLAY.
class TestWindow {
 public:
  TestWindow() {
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) {
      return;
    }
    const Window root = DefaultRootWindow(display_);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = 0;
    window_ =
        XCreateWindow(display_, root, kLeft, kTop, kWidth, kHeight, 0, CopyFromParent, InputOutput,
                      CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    const unsigned long pid = static_cast<unsigned long>(getpid());
    XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
    XSelectInput(display_, window_, ExposureMask);
    XMapWindow(display_, window_);
    XEvent event;
    XWindowEvent(display_, window_, ExposureMask, &event);
    paint();
  }
  ~TestWindow() {
    if (display_ != nullptr) {
      XCloseDisplay(display_);
    }
  }
  bool ok() const { return display_ != nullptr; }

  void focus(bool on) {
    XSetInputFocus(display_, on ? window_ : PointerRoot, RevertToPointerRoot, CurrentTime);
    XSync(display_, False);
  }
  void movePointer(int x, int y) {
    XWarpPointer(display_, None, DefaultRootWindow(display_), 0, 0, 0, 0, x, y);
    XSync(display_, False);
  }

 private:
  void paint() {
    const GC gc = XCreateGC(display_, window_, 0, nullptr);
    for (int x = 0; x < kWidth; ++x) {
      XSetForeground(display_, gc, pictureAt(x, 0));
      XDrawLine(display_, window_, gc, x, 0, x, kHeight - 1);
    }
    XFreeGC(display_, gc);
    XSync(display_, False);
  }

  Display* display_ = nullptr;
  Window window_ = 0;
};

// Red, green and blue of the image's pixel.
unsigned long pixelOf(const TScreenImage& image, int x, int y) {
  const std::uint8_t* p = image.Pixel(x, y);
  return static_cast<unsigned long>(p[2]) << 16 | p[1] << 8 | p[0];
}

// Captured on a thread of its own, as the reporter's thread does.
std::optional<TScreenImage> captureFromAnotherThread(bool activeWindowOnly) {
  std::optional<TScreenImage> image;
  std::thread([&] { image = captureScreen(activeWindowOnly); }).join();
  return image;
}

bool onFrame(int x, int y) {
  return x < 2 || y < 2 || x >= kWidth - 2 || y >= kHeight - 2;
}

TEST(Screenshot, TheProcessWindowsAreCapturedOnTheWholeMonitor) {
  TestWindow window;
  ASSERT_TRUE(window.ok()) << "no X display";
  window.movePointer(1270, 890);
  window.focus(false);

  const auto image = captureFromAnotherThread(/*activeWindowOnly=*/false);
  ASSERT_TRUE(image);
  // The screen is one monitor, so the window's area widens to all of it.
  EXPECT_EQ(image->width, 1280);
  EXPECT_EQ(image->height, 900);
  int wrong = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      wrong += pixelOf(*image, kLeft + x, kTop + y) != pictureAt(x, y) ? 1 : 0;
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(Screenshot, TheActiveWindowGetsTheFocusFrameAndThePngKeepsItsPixels) {
  TestWindow window;
  ASSERT_TRUE(window.ok()) << "no X display";
  window.movePointer(1270, 890);
  window.focus(true);
  const zltest::ScopedTempFolder temp("zl_shot");
  const std::string png = (temp / "Screenshot.png").string();

  std::thread([&] {
    CaptureScreenshot(/*activeWindowOnly=*/true);
    SaveScreenshot(png);
    ReleaseScreenshot();
  }).join();

  const zltest::ChildRun run = zltest::runChild(
      {{"python3", PNG_CHECK_SCRIPT, png, (temp / "rgb").string()}, {}, {}, {}, true});
  ASSERT_TRUE(zltest::exitedWith(run, 0));
  EXPECT_NE(run.output.find("size 301 157\n"), std::string::npos) << run.output;
  const std::string rgb = readWholeFile(temp / "rgb").value_or("");
  ASSERT_EQ(rgb.size(), static_cast<std::size_t>(kWidth * kHeight * 3));
  int wrong = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const std::size_t at = (static_cast<std::size_t>(y) * kWidth + x) * 3;
      const unsigned long got =
          static_cast<unsigned long>(static_cast<unsigned char>(rgb[at])) << 16 |
          static_cast<unsigned char>(rgb[at + 1]) << 8 | static_cast<unsigned char>(rgb[at + 2]);
      wrong += got != (onFrame(x, y) ? 0xFF0000UL : pictureAt(x, y)) ? 1 : 0;
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(Screenshot, TheCursorIsDrawnAtThePointer) {
  TestWindow window;
  ASSERT_TRUE(window.ok()) << "no X display";
  window.focus(false);
  window.movePointer(kLeft + 100, kTop + 60);
  const auto image = captureFromAnotherThread(/*activeWindowOnly=*/false);
  ASSERT_TRUE(image);
  int changed = 0;
  for (int y = -16; y < 16; ++y) {
    for (int x = -16; x < 16; ++x) {
      changed += pixelOf(*image, kLeft + 100 + x, kTop + 60 + y) != pictureAt(100 + x, 60 + y);
    }
  }
  EXPECT_GT(changed, 10);
}

TEST(Screenshot, NoDisplayGivesNoScreenshotAndNoFile) {
  const zltest::ScopedTempFolder temp("zl_shot");
  {
    const zltest::ScopedEnvironment display("DISPLAY", ":9999");
    EXPECT_FALSE(captureScreen(false));
    CaptureScreenshot(false);
    SaveScreenshot((temp / "Screenshot.png").string());
    EXPECT_FALSE(std::filesystem::exists(temp / "Screenshot.png"));
  }
  const zltest::ScopedEnvironment display("DISPLAY", std::nullopt);
  EXPECT_FALSE(captureScreen(true));
}

}  // namespace
}  // namespace zentralog
