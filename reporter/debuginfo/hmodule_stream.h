// Read-only access to bytes that a module already maps (its image, a section of its file).
#ifndef REPORTER_DEBUGINFO_HMODULE_STREAM_H_
#define REPORTER_DEBUGINFO_HMODULE_STREAM_H_

#include <cstdint>
#include <span>

#include "reporter/debuginfo/byte_reader.h"

namespace zentralog {

// A cursor over memory owned by the module's record; it never copies or frees it, so the
// record must outlive the stream.
class THModuleStream final : public ByteReader {
 public:
  explicit THModuleStream(std::span<const std::uint8_t> mapped) : ByteReader(mapped) {}

  std::span<const std::uint8_t> Memory() const { return data(); }
};

}  // namespace zentralog

#endif  // REPORTER_DEBUGINFO_HMODULE_STREAM_H_
