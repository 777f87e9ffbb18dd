/*
 * Keeps one process-wide capture behind a mutex: CaptureScreenshot replaces it, SaveScreenshot
 * encodes it to PNG and writes it, and ReleaseScreenshot drops it.
 */
#include "reporter/attach/screenshot.h"

#include <mutex>
#include <vector>

#include "reporter/attach/png_writer.h"
#include "reporter/support/whole_file.h"

namespace zentralog {
namespace {

struct HeldCapture {
  std::mutex lock;
  std::optional<TScreenImage> image;
};

HeldCapture& held() {
  static HeldCapture capture;
  return capture;
}

}  // namespace

void CaptureScreenshot(bool activeWindowOnly) {
  // The capture runs before the lock is taken, so a slow X round trip does not block a save or
  // release that is already running.
  std::optional<TScreenImage> image = captureScreen(activeWindowOnly);
  const std::lock_guard guard(held().lock);
  held().image = std::move(image);
}

void SaveScreenshot(const std::string& path) {
  if (path.empty()) {
    return;
  }
  const std::lock_guard guard(held().lock);
  if (!held().image) {
    return;
  }
  std::vector<std::uint8_t> png;
  if (WritePng(*held().image, png)) {
    static_cast<void>(writeWholeFile(path, png));
  }
}

void ReleaseScreenshot() {
  const std::lock_guard guard(held().lock);
  held().image.reset();
}

}  // namespace zentralog
