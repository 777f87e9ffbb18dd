/*
 * Gives random access to bytes from a memory span or a file behind one interface; readRange sits
 * on each source's size and readAt, so both share one bounds check made before any allocation.
 */
#include "reporter/config/byte_source.h"

#include <algorithm>

namespace zentralog {

std::optional<std::vector<std::uint8_t>> ByteSource::readRange(std::uint64_t offset,
                                                               std::uint64_t count) const {
  // Checked before allocating, so a damaged size cannot ask for more than the source holds.
  if (offset > size() || count > size() - offset) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes(count);
  if (!readAt(offset, bytes)) {
    return std::nullopt;
  }
  return bytes;
}

bool SpanByteSource::readAt(std::uint64_t offset, std::span<std::uint8_t> out) const {
  // Comparing with size minus offset, rather than adding offset and size, keeps huge values from
  // wrapping past the check.
  if (offset > bytes_.size() || out.size() > bytes_.size() - offset) {
    return false;
  }
  std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), out.size(), out.begin());
  return true;
}

bool FileByteSource::open(const std::string& fileName) {
  file_.open(fileName, std::ios::binary);
  if (!file_) {
    return false;
  }
  // The size comes from seeking to the end; tellg returns -1 when that fails.
  file_.seekg(0, std::ios::end);
  const std::streamoff end = file_.tellg();
  if (end < 0) {
    return false;
  }
  size_ = static_cast<std::uint64_t>(end);
  return true;
}

bool FileByteSource::readAt(std::uint64_t offset, std::span<std::uint8_t> out) const {
  if (!file_.is_open() || offset > size_ || out.size() > size_ - offset) {
    return false;
  }
  // An earlier short read leaves eof or fail set, which would make this seekg and read do nothing,
  // so the flags are cleared first.
  file_.clear();
  file_.seekg(static_cast<std::streamoff>(offset));
  file_.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()));
  // True only when every requested byte arrived.
  return file_.gcount() == static_cast<std::streamsize>(out.size());
}

}  // namespace zentralog
