// The cache of recent raise-time verdicts, so that a raise repeated from the same place
// along the same call path is judged without walking the frames again.
#ifndef REPORTER_CAPTURE_VERDICT_CACHE_H_
#define REPORTER_CAPTURE_VERDICT_CACHE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <typeinfo>

#include "reporter/capture/handler_verdict.h"

namespace zentralog {

// What identifies a raise for the cache: the thrown type, the raise address, the
// handler-frame anchor (a digest of the call path from the raising frame up, which
// settles which frames will see the exception) and whether the process was starting up
// or shutting down (the frames are judged differently then).
struct VerdictKey {
  const std::type_info* type = nullptr;
  uintptr_t address = 0;
  uintptr_t handlerAnchor = 0;
  bool startupOrShutdown = false;

  bool operator==(const VerdictKey&) const = default;
};

// Ten verdicts, newest last; storing an eleventh drops the oldest. Thread-safe.
class VerdictCache final {
 public:
  static constexpr size_t kCapacity = 10;

  VerdictCache() = default;
  VerdictCache(const VerdictCache&) = delete;
  VerdictCache& operator=(const VerdictCache&) = delete;

  // The stored verdict for `key`, or false.
  bool lookup(const VerdictKey& key, HandlerVerdict& out) const;
  // Stores the verdict for `key`, replacing an older one for the same key.
  void store(const VerdictKey& key, const HandlerVerdict& verdict);
  void clear();

 private:
  struct Entry {
    VerdictKey key;
    HandlerVerdict verdict;
  };

  mutable std::mutex mutex_;
  std::array<Entry, kCapacity> entries_{};
  size_t count_ = 0;
};

}  // namespace zentralog

#endif  // REPORTER_CAPTURE_VERDICT_CACHE_H_
