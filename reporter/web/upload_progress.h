// What an upload tells about its progress: 0 starting (total known), 1 connected, 2 a piece
// of the body handed over (done of total bytes).
#ifndef REPORTER_WEB_UPLOAD_PROGRESS_H_
#define REPORTER_WEB_UPLOAD_PROGRESS_H_

#include <cstdint>
#include <functional>

namespace zentralog {

enum TUploadStep : std::uint8_t { kUploadStarting = 0, kUploadConnected = 1, kUploadSending = 2 };

using TUploadProgress =
    std::function<void(TUploadStep step, std::uint64_t total, std::uint64_t done)>;

}  // namespace zentralog

#endif  // REPORTER_WEB_UPLOAD_PROGRESS_H_
