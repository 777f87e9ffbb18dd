// Which instructions only the kernel may execute.
#include "reporter/capture/privileged_instruction.h"

#include <gtest/gtest.h>

#include <vector>

namespace zentralog {
namespace {

TEST(PrivilegedInstruction, Classifies) {
  // Cases that share lead bytes split on what follows. After 0f 01, the next byte decides: lgdt
  // (0x10), invlpg (0x38) and swapgs (0xf8) are kernel-only, while sgdt (0x00) and rdtscp (0xf9)
  // are not. A REX prefix before 0f 20 must not hide the control-register move.
  const struct {
    const char* name;
    std::vector<uint8_t> code;
    bool privileged;
  } cases[] = {
      {"hlt", {0xf4}, true},
      {"cli", {0xfa}, true},
      {"out dx, al", {0xee}, true},
      {"in al, 0x60", {0xe4, 0x60}, true},
      {"rep insb", {0xf3, 0x6c}, true},
      {"wrmsr", {0x0f, 0x30}, true},
      {"mov cr0, rax", {0x0f, 0x22, 0xc0}, true},
      {"mov rax, cr3 with REX", {0x48, 0x0f, 0x20, 0xd8}, true},
      {"lgdt [rax]", {0x0f, 0x01, 0x10}, true},
      {"invlpg [rax]", {0x0f, 0x01, 0x38}, true},
      {"swapgs", {0x0f, 0x01, 0xf8}, true},
      {"sgdt [rax]", {0x0f, 0x01, 0x00}, false},
      {"rdtscp", {0x0f, 0x01, 0xf9}, false},
      {"ud2", {0x0f, 0x0b}, false},
      {"mov rax, [rbx]", {0x48, 0x8b, 0x03}, false},
      {"nop", {0x90}, false},
      {"prefixes only", {0x66, 0x48}, false},
      {"empty", {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The length is passed so that an empty or prefix-only sequence is judged without reading past
    // its end; both give false.
    EXPECT_EQ(isPrivilegedInstruction(c.code.data(), c.code.size()), c.privileged);
  }
}

}  // namespace
}  // namespace zentralog
