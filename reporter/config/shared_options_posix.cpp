/*
 * Keeps each module's shared options copy in a POSIX shared-memory object whose name joins this
 * process's id and the module's load address. Each object holds a 4-byte little-endian content
 * size followed by the content. Publishing unlinks the name and creates a fresh object; reading
 * maps the object read-only and copies the content out. ScopedFd and ScopedMmap release the
 * descriptor and the mapping on every return path. The first publish in a process sweeps copies
 * left by dead processes.
 */
#include "reporter/config/shared_options.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace zentralog {

namespace {

constexpr std::size_t kSizeField = 4;

// Shared-memory names are absolute.
std::string objectPath(std::uintptr_t loadAddress) {
  // Using getpid keeps two processes with a module at the same address from sharing a copy.
  return "/" + sharedOptionsName(static_cast<std::uint32_t>(getpid()), loadAddress);
}

class ScopedFd final {
 public:
  explicit ScopedFd(int fd) : fd_(fd) {}
  ScopedFd(const ScopedFd&) = delete;
  ScopedFd& operator=(const ScopedFd&) = delete;
  ~ScopedFd() {
    if (fd_ >= 0) {
      close(fd_);
    }
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

class ScopedMmap final {
 public:
  // A failed mmap returns MAP_FAILED, not nullptr; valid() tests for it and the destructor skips
  // munmap.
  ScopedMmap(int fd, std::size_t size, int protection)
      : size_(size), address_(mmap(nullptr, size, protection, MAP_SHARED, fd, 0)) {}
  ScopedMmap(const ScopedMmap&) = delete;
  ScopedMmap& operator=(const ScopedMmap&) = delete;
  ~ScopedMmap() {
    if (valid()) {
      munmap(address_, size_);
    }
  }
  bool valid() const { return address_ != MAP_FAILED; }
  std::uint8_t* bytes() const { return static_cast<std::uint8_t*>(address_); }

 private:
  std::size_t size_;
  void* address_;
};

}  // namespace

std::string sharedOptionsName(std::uint32_t processId, std::uintptr_t loadAddress) {
  char name[40];
  // For pid 0x1A2B and address 0x7F0012340000 this gives "00001A2B00007F0012340000MODULE": 30
  // characters plus the NUL fit in 40.
  std::snprintf(name, sizeof name, "%08" PRIX32 "%016" PRIXPTR "MODULE", processId, loadAddress);
  return name;
}

bool publishSharedOptions(std::uintptr_t loadAddress, std::span<const std::uint8_t> content) {
  static std::once_flag staleRemoved;
  // call_once runs the sweep at most once per process, even with concurrent publishers.
  std::call_once(staleRemoved, removeStaleSharedOptions);
  const std::string path = objectPath(loadAddress);
  // A new object replaces the old one, so a reader never sees a half-written size.
  shm_unlink(path.c_str());
  // O_EXCL makes this fail, returning false, if another publisher recreated the name after the
  // unlink, instead of sharing its object. Mode 0600 limits access to the owning user.
  const ScopedFd fd(shm_open(path.c_str(), O_CREAT | O_EXCL | O_RDWR, 0600));
  const std::size_t size = kSizeField + content.size();
  // ftruncate sizes the object and fills it with zeros; empty content gives a 4-byte object.
  if (fd.get() < 0 || ftruncate(fd.get(), static_cast<off_t>(size)) != 0) {
    return false;
  }
  const ScopedMmap map(fd.get(), size, PROT_READ | PROT_WRITE);
  if (!map.valid()) {
    return false;
  }
  const auto contentSize = static_cast<std::uint32_t>(content.size());
  // Stored byte by byte in little-endian order to match the reader's loop whatever the host's byte
  // order.
  for (std::size_t i = 0; i < kSizeField; ++i) {
    map.bytes()[i] = static_cast<std::uint8_t>(contentSize >> (8 * i));
  }
  if (!content.empty()) {
    std::memcpy(map.bytes() + kSizeField, content.data(), content.size());
  }
  return true;
}

std::optional<std::vector<std::uint8_t>> readSharedOptions(std::uintptr_t loadAddress) {
  const ScopedFd fd(shm_open(objectPath(loadAddress).c_str(), O_RDONLY, 0));
  struct stat status {};
  // An object shorter than the size field counts as damaged.
  if (fd.get() < 0 || fstat(fd.get(), &status) != 0 ||
      static_cast<std::size_t>(status.st_size) < kSizeField) {
    return std::nullopt;
  }
  const auto objectSize = static_cast<std::size_t>(status.st_size);
  const ScopedMmap map(fd.get(), objectSize, PROT_READ);
  if (!map.valid()) {
    return std::nullopt;
  }
  std::uint32_t contentSize = 0;
  for (std::size_t i = 0; i < kSizeField; ++i) {
    contentSize |= std::uint32_t{map.bytes()[i]} << (8 * i);
  }
  // The object is known to be at least 4 bytes here, so the subtraction cannot wrap. A 10-byte
  // object claiming 7 bytes is rejected, since 7 > 6.
  if (contentSize > objectSize - kSizeField) {
    return std::nullopt;
  }
  // Copied out, so the result outlives the unmapping.
  return std::vector<std::uint8_t>(map.bytes() + kSizeField,
                                   map.bytes() + kSizeField + contentSize);
}

void removeSharedOptions(std::uintptr_t loadAddress) {
  // The result is ignored, so removing a copy that does not exist is harmless.
  shm_unlink(objectPath(loadAddress).c_str());
}

}  // namespace zentralog
