// The peer of the memory-wrapper benchmark: the same malloc/free pair of 64 bytes in a
// program built with LeakSanitizer. Runs the number of pairs given as its argument and
// prints the processor time they took, in nanoseconds (the benchmark compares processor
// times).
#include <time.h>

#include <cstdio>
#include <cstdlib>

namespace {

void* opaque(void* pointer) {
  asm volatile("" : "+r"(pointer) : : "memory");
  return pointer;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: leak_sanitizer_peer PAIRS\n");
    return 2;
  }
  const long pairs = std::atol(argv[1]);
  timespec start{};
  timespec end{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
  for (long i = 0; i < pairs; ++i) {
    std::free(opaque(std::malloc(64)));
  }
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
  const long long nanoseconds =
      (end.tv_sec - start.tv_sec) * 1'000'000'000LL + (end.tv_nsec - start.tv_nsec);
  std::printf("%lld\n", nanoseconds);
  return 0;
}
