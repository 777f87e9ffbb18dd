#include "reporter/config/zlib_stream.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <new>

namespace zentralog {

namespace {

// zlib counts in 32-bit units; feed it at most this much at a time.
constexpr std::size_t kChunk = 1U << 30;
// A stream whose length is known grows by at most this much at a time, so that a damaged
// length costs no more than the bytes the stream really holds.
constexpr std::size_t kKnownLengthStep = 1U << 20;

uInt chunkOf(std::size_t size) {
  return static_cast<uInt>(std::min(size, kChunk));
}

// One zlib stream over a whole buffer, unpacked piece by piece.
class Inflater final {
 public:
  explicit Inflater(std::span<const std::uint8_t> packed) : packed_(packed) {
    status_ = inflateInit(&stream_) == Z_OK ? Z_OK : Z_STREAM_ERROR;
    initialised_ = status_ == Z_OK;
  }
  ~Inflater() {
    if (initialised_) {
      inflateEnd(&stream_);
    }
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  // Unpacks into `out` until it is full or the stream ends or fails; the count of bytes
  // written.
  std::size_t fill(std::span<std::uint8_t> out) {
    std::size_t produced = 0;
    while (produced < out.size() && status_ == Z_OK) {
      stream_.next_out = out.data() + produced;
      stream_.avail_out = chunkOf(out.size() - produced);
      stream_.next_in = const_cast<Bytef*>(packed_.data() + inputUsed_);
      stream_.avail_in = chunkOf(packed_.size() - inputUsed_);
      const uInt inputOffered = stream_.avail_in;
      const uInt outputOffered = stream_.avail_out;
      status_ = inflate(&stream_, Z_NO_FLUSH);
      const std::size_t inputTaken = inputOffered - stream_.avail_in;
      const std::size_t outputMade = outputOffered - stream_.avail_out;
      inputUsed_ += inputTaken;
      produced += outputMade;
      // Without progress there is no more input: the stream ends early. Otherwise more room
      // or more input is on its way.
      if (status_ == Z_BUF_ERROR && (inputTaken != 0 || outputMade != 0) &&
          inputUsed_ != packed_.size()) {
        status_ = Z_OK;
      }
    }
    return produced;
  }

  // More output may follow.
  bool running() const { return status_ == Z_OK; }
  // The stream ended where the buffer does.
  bool endedExactly() const { return status_ == Z_STREAM_END && inputUsed_ == packed_.size(); }

 private:
  std::span<const std::uint8_t> packed_;
  z_stream stream_{};
  std::size_t inputUsed_ = 0;
  int status_ = Z_OK;
  bool initialised_ = false;
};

constexpr std::size_t kCountSize = 4;
// Streams that unpack to more than this many times their size are unpacked piece by piece.
constexpr std::size_t kWholeStreamRatio = 64;

// The 32-bit little-endian count that opens the unpacked bytes, read from `inflater`;
// nothing when the stream ends before it.
std::optional<std::size_t> readCount(Inflater& inflater) {
  std::array<std::uint8_t, kCountSize> head{};
  if (inflater.fill(head) != head.size()) {
    return std::nullopt;
  }
  return static_cast<std::size_t>(head[0]) | std::size_t{head[1]} << 8 |
         std::size_t{head[2]} << 16 | std::size_t{head[3]} << 24;
}

enum class WholeStream { kExact, kLonger, kDamaged };

// Unpacks the whole stream into `out` at once; kLonger when it unpacks to more than that.
WholeStream unpackWholeStream(std::span<const std::uint8_t> packed, std::span<std::uint8_t> out) {
  libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
  if (decompressor == nullptr) {
    return WholeStream::kLonger;  // without memory for it, the piecewise way may still do
  }
  std::size_t inputUsed = 0;
  std::size_t made = 0;
  const libdeflate_result result = libdeflate_zlib_decompress_ex(
      decompressor, packed.data(), packed.size(), out.data(), out.size(), &inputUsed, &made);
  libdeflate_free_decompressor(decompressor);
  if (result == LIBDEFLATE_INSUFFICIENT_SPACE) {
    return WholeStream::kLonger;
  }
  return result == LIBDEFLATE_SUCCESS && made == out.size() && inputUsed == packed.size()
             ? WholeStream::kExact
             : WholeStream::kDamaged;
}

// unpackZlibCounted for a stream with more bytes than the counted ones: unpacked piece by
// piece, the rest checked and dropped.
std::optional<std::vector<std::uint8_t>> unpackCountedPiecewise(
    std::span<const std::uint8_t> packed, std::size_t length, std::size_t limit) {
  Inflater inflater(packed);
  if (!readCount(inflater)) {
    return std::nullopt;
  }
  // Unpacked in place: no copy on growth and none of the counted bytes afterwards.
  std::vector<std::uint8_t> counted;
  counted.reserve(length);
  while (counted.size() < length) {
    const std::size_t produced = counted.size();
    counted.resize(std::min(length, produced + kKnownLengthStep));
    const std::size_t made = inflater.fill(std::span(counted).subspan(produced));
    if (made != counted.size() - produced) {
      return std::nullopt;
    }
  }
  // What follows the counted bytes is checked, not kept.
  std::size_t total = kCountSize + length;
  std::array<std::uint8_t, 16 * 1024> rest;
  while (inflater.running()) {
    if (total >= limit) {
      return std::nullopt;
    }
    total += inflater.fill(std::span(rest).first(std::min(rest.size(), limit - total)));
  }
  if (!inflater.endedExactly()) {
    return std::nullopt;
  }
  return counted;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> unpackZlib(std::span<const std::uint8_t> packed,
                                                    std::size_t limit) {
  Inflater inflater(packed);
  std::vector<std::uint8_t> out;
  while (inflater.running() && out.size() < limit) {
    const std::size_t produced = out.size();
    out.resize(std::min(limit, std::max<std::size_t>(4096, produced * 2)));
    out.resize(produced + inflater.fill(std::span(out).subspan(produced)));
  }
  if (!inflater.endedExactly()) {
    return std::nullopt;
  }
  return out;
}

std::optional<std::vector<std::uint8_t>> unpackZlibCounted(std::span<const std::uint8_t> packed,
                                                           std::size_t limit) {
  Inflater head(packed);
  const std::optional<std::size_t> length = readCount(head);
  if (!length || limit < kCountSize || *length > limit - kCountSize) {
    return std::nullopt;
  }
  // As a rule the stream holds the count and the counted bytes only: it is unpacked whole,
  // the count then dropped from the front. A count that the stream is unlikely to fill (a
  // damaged one, say) is not trusted with a buffer of its size.
  if (kCountSize + *length > kWholeStreamRatio * packed.size()) {
    return unpackCountedPiecewise(packed, *length, limit);
  }
  std::vector<std::uint8_t> bytes(kCountSize + *length);
  switch (unpackWholeStream(packed, bytes)) {
    case WholeStream::kExact:
      bytes.erase(bytes.begin(), bytes.begin() + kCountSize);
      return bytes;
    case WholeStream::kLonger:
      bytes = {};
      return unpackCountedPiecewise(packed, *length, limit);
    case WholeStream::kDamaged:
      break;
  }
  return std::nullopt;
}

std::vector<std::uint8_t> packZlib(std::span<const std::uint8_t> data) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::vector<std::uint8_t> out(size);
  if (compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()),
                Z_BEST_COMPRESSION) != Z_OK) {
    throw std::bad_alloc();  // with a large enough output buffer only memory can run out
  }
  out.resize(size);
  return out;
}

}  // namespace zentralog
