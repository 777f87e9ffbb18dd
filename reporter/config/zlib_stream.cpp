#include "reporter/config/zlib_stream.h"

#include <zlib.h>

#include <algorithm>
#include <new>

namespace zentralog {

namespace {

// zlib counts in 32-bit units; feed it at most this much at a time.
constexpr std::size_t kChunk = 1U << 30;

uInt chunkOf(std::size_t size) {
  return static_cast<uInt>(std::min(size, kChunk));
}

}  // namespace

std::optional<std::vector<std::uint8_t>> unpackZlib(std::span<const std::uint8_t> packed,
                                                    std::size_t limit) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> out;
  std::size_t inputUsed = 0;
  int status = Z_OK;
  while (status == Z_OK) {
    if (out.size() >= limit) {
      break;
    }
    const std::size_t produced = out.size();
    out.resize(std::min(limit, std::max<std::size_t>(4096, produced * 2)));
    stream.next_out = out.data() + produced;
    stream.avail_out = chunkOf(out.size() - produced);
    stream.next_in = const_cast<Bytef*>(packed.data() + inputUsed);
    stream.avail_in = chunkOf(packed.size() - inputUsed);
    const uInt inputOffered = stream.avail_in;
    const uInt outputOffered = stream.avail_out;
    status = inflate(&stream, Z_NO_FLUSH);
    inputUsed += inputOffered - stream.avail_in;
    out.resize(produced + (outputOffered - stream.avail_out));
    if (status == Z_BUF_ERROR && inputUsed == packed.size()) {
      break;  // the input ended before the stream did
    }
    if (status == Z_BUF_ERROR) {
      status = Z_OK;  // more room or more input is on its way
    }
  }
  inflateEnd(&stream);
  if (status != Z_STREAM_END || inputUsed != packed.size()) {
    return std::nullopt;
  }
  return out;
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
