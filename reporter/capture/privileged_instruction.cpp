#include "reporter/capture/privileged_instruction.h"

namespace zentralog {

namespace {

bool isPrefix(uint8_t byte) {
  switch (byte) {
    case 0x26:
    case 0x2e:
    case 0x36:
    case 0x3e:
    case 0x64:
    case 0x65:
    case 0x66:
    case 0x67:
    case 0xf0:
    case 0xf2:
    case 0xf3:
      return true;
    default:
      return byte >= 0x40 && byte <= 0x4f;  // REX
  }
}

bool isPrivilegedTwoByte(uint8_t opcode, uint8_t modrm) {
  switch (opcode) {
    case 0x01: {
      // Group 7: SGDT, SIDT and SMSW (/0, /1, /4) are allowed; LGDT, LIDT, LMSW, INVLPG
      // (/2, /3, /6, /7) are not. The register forms are other instructions (SWAPGS is
      // privileged, the rest are not judged here).
      const uint8_t reg = (modrm >> 3) & 7;
      if ((modrm >> 6) == 3) {
        return modrm == 0xf8;  // SWAPGS
      }
      return reg == 2 || reg == 3 || reg == 6 || reg == 7;
    }
    case 0x06:  // CLTS
    case 0x08:  // INVD
    case 0x09:  // WBINVD
    case 0x20:  // MOV from CR
    case 0x21:  // MOV from DR
    case 0x22:  // MOV to CR
    case 0x23:  // MOV to DR
    case 0x30:  // WRMSR
    case 0x32:  // RDMSR
    case 0x35:  // SYSEXIT
      return true;
    default:
      return false;
  }
}

}  // namespace

bool isPrivilegedInstruction(const uint8_t* code, size_t size) {
  size_t i = 0;
  while (i < size && isPrefix(code[i])) {
    ++i;
  }
  if (i >= size) {
    return false;
  }
  const uint8_t opcode = code[i];
  switch (opcode) {
    case 0xf4:  // HLT
    case 0xfa:  // CLI
    case 0xfb:  // STI
    case 0x6c:  // INS, OUTS
    case 0x6d:
    case 0x6e:
    case 0x6f:
    case 0xe4:  // IN, OUT
    case 0xe5:
    case 0xe6:
    case 0xe7:
    case 0xec:
    case 0xed:
    case 0xee:
    case 0xef:
      return true;
    case 0x0f:
      if (i + 2 >= size) {
        return i + 1 < size && code[i + 1] != 0x01 && isPrivilegedTwoByte(code[i + 1], 0);
      }
      return isPrivilegedTwoByte(code[i + 1], code[i + 2]);
    default:
      return false;
  }
}

}  // namespace zentralog
