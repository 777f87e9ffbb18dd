// A console program carrying the reporter with leak detection on: it leaks a few blocks,
// or damages one, as its first argument says, and ends normally.
#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

class LeakedGauge {
 public:
  virtual ~LeakedGauge() = default;
  virtual int reading() const { return value_; }

 private:
  int value_ = 7;
};

// Its constructor allocates a buffer of its own, which leaks with it.
class LeakedHolder {
 public:
  [[gnu::noinline]] LeakedHolder() : buffer_(static_cast<char*>(std::malloc(200))) {
    std::memset(buffer_, 1, 200);
  }
  virtual ~LeakedHolder() { std::free(buffer_); }

 private:
  char* buffer_;
};

// The pointer, with the compiler no longer knowing where it came from.
// A block that a static object's destructor frees, and one that an atexit handler frees:
// neither is a leak, as the report comes after both.
struct BlockKeeper {
  ~BlockKeeper() { std::free(block); }
  void* block = nullptr;
};
BlockKeeper g_keeper;
void* g_freedAtExit = nullptr;

void freeAtExit() {
  std::free(g_freedAtExit);
}

template <typename T>
T* keep(T* pointer) {
  asm volatile("" : "+r"(pointer) : : "memory");
  return pointer;
}

[[gnu::noinline]] void leakPlainBlock() {
  keep(std::malloc(100));
}

[[gnu::noinline]] void leakGauges() {
  for (int i = 0; i < 10; ++i) {
    keep(new LeakedGauge);
  }
}

[[gnu::noinline]] void leakHolder() {
  keep(new LeakedHolder);
}

[[gnu::noinline]] void overrunBlock() {
  char* block = keep(static_cast<char*>(std::malloc(16)));
  keep(block)[16] = 'x';
  std::free(block);
}

[[gnu::noinline]] void freeTwice() {
  void* block = std::malloc(24);
  void* again = keep(block);
  std::free(block);
  std::free(again);
}

// Forks again and again while another thread allocates: every child allocates too and
// ends, so none may find the allocation list's lock taken by a thread it does not have.
[[gnu::noinline]] bool forkWhileAllocating() {
  std::atomic<bool> stop{false};
  std::thread allocating([&stop] {
    while (!stop.load()) {
      std::free(keep(std::malloc(32)));
    }
  });
  bool allEnded = true;
  for (int i = 0; i < 300 && allEnded; ++i) {
    const pid_t child = fork();
    if (child == 0) {
      std::free(keep(std::malloc(64)));
      _exit(0);
    }
    int status = 0;
    allEnded = child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
               WEXITSTATUS(status) == 0;
  }
  stop.store(true);
  allocating.join();
  return allEnded;
}

// Whether the program's import slot of malloc leads elsewhere than the C library's malloc.
bool mallocIsWrapped() {
  void* viaSlot = keep(reinterpret_cast<void*>(&std::malloc));
  return viaSlot != dlsym(RTLD_NEXT, "malloc");
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view scenario = argc > 1 ? argv[1] : "";
  std::printf("%s\n", mallocIsWrapped() ? "wrapped" : "not wrapped");
  if (scenario == "leaks") {
    g_keeper.block = std::malloc(300);
    g_freedAtExit = std::malloc(500);
    std::atexit(&freeAtExit);
    leakPlainBlock();
    leakGauges();
    leakHolder();
  } else if (scenario == "overrun") {
    overrunBlock();
  } else if (scenario == "double-free") {
    freeTwice();
  } else if (scenario == "fork") {
    if (!forkWhileAllocating()) {
      return 1;
    }
  } else {
    std::fprintf(stderr, "usage: leak_probe leaks|overrun|double-free|fork\n");
    return 2;
  }
  std::printf("%.*s done\n", static_cast<int>(scenario.size()), scenario.data());
  std::fflush(stdout);
  return 0;
}
