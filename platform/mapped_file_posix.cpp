/*
 * Maps a regular file read-only with mmap and unmaps it in the destructor. The descriptor is
 * closed right after mapping, because the mapping stays valid without it. An empty regular file
 * succeeds with no mapping, and a non-regular file fails.
 */
#include "platform/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

MappedFile::~MappedFile() {
  if (data_ != nullptr) {
    munmap(const_cast<std::uint8_t*>(data_), size_);
  }
}

bool MappedFile::open(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  struct stat status {};
  bool ok = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
  if (ok && status.st_size > 0) {
    void* mapping =
        mmap(nullptr, static_cast<std::size_t>(status.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    ok = mapping != MAP_FAILED;
    if (ok) {
      data_ = static_cast<const std::uint8_t*>(mapping);
      size_ = static_cast<std::size_t>(status.st_size);
    }
  }
  close(fd);
  return ok;
}

}  // namespace platform
