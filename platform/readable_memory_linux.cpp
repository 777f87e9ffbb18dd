// Readable-memory tests through process_vm_readv on the own process; where a seccomp
// filter refuses that call, a write into a private pipe answers the same question.
#include "readable_memory.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "memory_regions.h"

namespace platform {

namespace {

constexpr std::size_t kPageSize = 4096;
constexpr std::size_t kProbeBatch = 64;

// Write end in the upper half, read end in the lower; -1 until the first use.
std::atomic<long long> probePipe{-1};

bool pipeProbe(const void* address, std::size_t n) {
  long long fds = probePipe.load();
  if (fds < 0) {
    int pair[2];
    if (pipe2(pair, O_CLOEXEC | O_NONBLOCK) != 0) {
      return false;
    }
    const long long packed = (static_cast<long long>(pair[1]) << 32) | pair[0];
    if (!probePipe.compare_exchange_strong(fds, packed)) {
      close(pair[0]);
      close(pair[1]);
    } else {
      fds = packed;
    }
  }
  const int readEnd = static_cast<int>(fds & 0xFFFFFFFF);
  const int writeEnd = static_cast<int>(fds >> 32);
  const auto* bytes = static_cast<const char*>(address);
  for (std::size_t offset = 0; offset < n;) {
    const std::size_t chunk = n - offset < kPageSize ? n - offset : kPageSize;
    const ssize_t written = write(writeEnd, bytes + offset, chunk);
    if (written <= 0) {
      return false;
    }
    char sink[kPageSize];
    while (read(readEnd, sink, sizeof sink) > 0) {
    }
    offset += static_cast<std::size_t>(written);
  }
  return true;
}

bool vmReadRefused(int error) {
  return error == ENOSYS || error == EPERM;
}

// Asked of the kernel directly: the library's getpid may be hooked or redirected.
pid_t ownProcessId() {
  return static_cast<pid_t>(syscall(SYS_getpid));
}

}  // namespace

bool IsReadable(const void* address, std::size_t n) {
  if (n == 0) {
    return true;
  }
  const auto first = reinterpret_cast<std::uintptr_t>(address);
  if (first + n < first) {
    return false;
  }
  const std::uintptr_t last = first + n - 1;
  // One byte of every page the range touches is enough: readability is per page.
  std::uintptr_t page = first;
  bool more = true;
  while (more) {
    iovec remote[kProbeBatch];
    char sink[kProbeBatch];
    std::size_t count = 0;
    while (count < kProbeBatch && more) {
      remote[count++] = {reinterpret_cast<void*>(page), 1};
      const std::uintptr_t next = (page & ~(kPageSize - 1)) + kPageSize;
      more = next != 0 && next <= last;
      page = next;
    }
    const iovec local = {sink, count};
    const ssize_t got = process_vm_readv(ownProcessId(), &local, 1, remote, count, 0);
    if (got < 0 && vmReadRefused(errno)) {
      return pipeProbe(address, n);
    }
    if (got != static_cast<ssize_t>(count)) {
      return false;
    }
  }
  return true;
}

bool readMemory(const void* address, void* buffer, std::size_t n) {
  if (n == 0) {
    return true;
  }
  const iovec local = {buffer, n};
  const iovec remote = {const_cast<void*>(address), n};
  const ssize_t got = process_vm_readv(ownProcessId(), &local, 1, &remote, 1, 0);
  if (got < 0 && vmReadRefused(errno)) {
    if (!pipeProbe(address, n)) {
      return false;
    }
    __builtin_memcpy(buffer, address, n);
    return true;
  }
  return got == static_cast<ssize_t>(n);
}

std::size_t ReadableSize(const void* address, std::size_t wanted) {
  const auto start = reinterpret_cast<std::uintptr_t>(address);
  std::optional<MemoryRegion> region = findMemoryRegion(start);
  if (!region || !region->readable) {
    return 0;
  }
  std::size_t size = region->end - start;
  while (size < wanted) {
    const std::uintptr_t next = region->end;
    region = findMemoryRegion(next);
    if (!region || region->start != next || !region->readable) {
      return 0;
    }
    size += region->end - region->start;
  }
  // The table calls a file page past the end of its file readable; reading it faults.
  if (!IsReadable(address, wanted < size ? wanted : size)) {
    return 0;
  }
  return size;
}

}  // namespace platform
