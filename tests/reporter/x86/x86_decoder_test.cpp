// The decoder's text and lengths for both processor modes, and its handlers.
#include "reporter/x86/x86_decoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using zentralog::TDisAsm;
using zentralog::X86Mode;

// Turns a string of two-digit hex pairs into bytes, skipping spaces between them, so "66 8B" gives
// {0x66, 0x8B} and an empty string gives an empty vector; each pair must be exactly two hex
// digits, since the loop always steps two characters past a non-space.
std::vector<std::uint8_t> bytesOf(const char* hex) {
  std::vector<std::uint8_t> bytes;
  for (const char* p = hex; *p != '\0';) {
    if (*p == ' ') {
      ++p;
      continue;
    }
    // Reads exactly the two characters at p; std::stoul throws on a character that is not a hex
    // digit, which fails the test rather than producing a wrong byte.
    bytes.push_back(static_cast<std::uint8_t>(std::stoul(std::string(p, 2), nullptr, 16)));
    p += 2;
  }
  return bytes;
}

// One expected decode: the input bytes as hex, the exact text the decoder must produce, and how
// many of those bytes it must consume, which can be fewer than the input holds (a lone prefix, or
// a raw form that stops early).
struct Case {
  const char* bytes;
  const char* text;
  std::size_t length;
};

// Decodes every case with one decoder, each from the start of its own bytes at the same address,
// so relative targets and RIP-relative addresses in the expected texts count from that address.
// EXPECT keeps going after a mismatch, so one run reports every failing case, each labelled with
// its bytes by SCOPED_TRACE.
void expectCases(X86Mode mode, std::uint64_t address, const std::vector<Case>& cases) {
  TDisAsm decoder(mode);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    const std::vector<std::uint8_t> code = bytesOf(c.bytes);
    // The decoder sees the whole input but may stop early; comparing length catches both
    // over-reads and under-reads.
    const zentralog::TDisassembledInstruction result = decoder.DisassembleOne(address, code);
    EXPECT_EQ(result.text, c.text);
    EXPECT_EQ(result.length, c.length);
  }
}

// In 32-bit mode lock, repne and rep each decode as a one-byte instruction of their own, leaving
// the instruction after them for the next call; F1 has no form here and comes back as a raw DB
// line with an empty trailing comment.
TEST(TDisAsm, DecodesTheDocumentedExamples32) {
  ASSERT_NO_FATAL_FAILURE(expectCases(X86Mode::k32, 0x401000,
                                      {
                                          {"F1", "DB      $F1  //", 1},
                                          {"66 8B 45 08", "mov     ax, word ptr [ebp+$08]", 4},
                                          {"F0 FF 00", "lock", 1},
                                          {"F2 AE", "repne", 1},
                                          {"F3 A5", "rep", 1},
                                          {"0F B6 07", "movzx   eax, byte ptr [edi]", 3},
                                          {"FF 00", "inc     dword ptr [eax]", 2},
                                          {"89 08", "mov     [eax], ecx", 2},
                                          {"8A 08", "mov     cl, byte ptr [eax]", 2},
                                          {"0F B7 46 04", "movzx   eax, word ptr [esi+$04]", 4},
                                      }));
}

// Jump operands are written as the signed displacement, not the target: EB 02 gives +$02 and E9 FB
// FF FF FF gives -$00000005. An 8-bit displacement shows signed (ebp-$08) while a 32-bit one shows
// as written (ebp+$FFFFFFF0). Under 0x67, ModRM 0x47 selects bx with an 8-bit displacement. EA
// given only five bytes is shown raw over all five, like the short inputs tested later.
TEST(TDisAsm, DecodesEveryAddressingMethod32) {
  ASSERT_NO_FATAL_FAILURE(expectCases(
      X86Mode::k32, 0x1000,
      {
          {"01 C8", "add     eax, ecx", 2},                             // E register, G
          {"8C D8", "mov     ax, ds", 2},                               // S
          {"8E 18", "mov     ds, word ptr [eax]", 2},                   //
          {"0F 20 C0", "mov     eax, C0", 3},                           // C, R
          {"0F 21 C8", "mov     eax, D1", 3},                           // D
          {"0F 6F C8", "movq    MM1, MM0", 3},                          // P, Q register
          {"0F 6F 08", "movq    MM1, qword ptr [eax]", 3},              // Q memory
          {"B8 78 56 34 12", "mov     eax, $12345678", 5},              // I
          {"6A FF", "push    -$01", 2},                                 // H
          {"83 C0 10", "add     eax, +$10", 3},                         //
          {"EB 02", "jmp     +$02", 2},                                 // J short
          {"E9 FB FF FF FF", "jmp     -$00000005", 5},                  // J near
          {"A1 44 33 22 11", "mov     eax, dword ptr [$11223344]", 5},  // O
          {"A2 44 33 22 11", "mov     byte ptr [$11223344], al", 5},    //
          {"9A 11 22 33 44 55 66", "call    $44332211", 7},             // A
          {"EA 11 22 55 66", "DB      $EA, $11, $22, $55, $66  //", 5},
          {"9C", "pushf", 1},                                           // F
          {"8D 04 85 00 10 40 00", "lea     eax, [$401000+eax*4]", 7},  // M, SIB without base
          {"8B 04 24", "mov     eax, [esp]", 3},                        // SIB without index
          {"8B 44 8D 10", "mov     eax, [ebp+ecx*4+$10]", 4},           //
          {"8B 45 F8", "mov     eax, [ebp-$08]", 3},                    // 8-bit displacement
          {"8B 85 F0 FF FF FF", "mov     eax, [ebp+$FFFFFFF0]", 6},     // 32-bit displacement
          {"8B 0D 00 20 40 00", "mov     ecx, [$402000]", 6},           // absolute
          {"67 8B 47 10", "mov     eax, [bx+$10]", 4},                  // 16-bit addresses
          {"67 8B 06 34 12", "mov     eax, [$1234]", 5},                //
          {"67 A1 44 33", "mov     eax, dword ptr [$3344]", 4},         //
          {"C7 00 01 00 00 00", "mov     dword ptr [eax], $00000001", 6},
          {"66 C7 00 01 00", "mov     word ptr [eax], $0001", 5},
          {"8D 00", "lea     eax, [eax]", 2},
      }));
}

// Forms the decoder does not cover come back raw in three ways: an empty comment (an undefined x87
// or group slot), the decoded text inside the comment (MMX punpcklbw, and C4 read as les), or only
// the first two bytes consumed (0F 10 C1 has length 2, leaving C1 for the next call). The far jmp
// through memory shows no size word.
TEST(TDisAsm, ExpandsEveryEscapeCode32) {
  ASSERT_NO_FATAL_FAILURE(expectCases(
      X86Mode::k32, 0x1000,
      {
          {"D8 C3", "fadd    st(0), st(3)", 2},                            // @c x87 register
          {"DC F9", "fdiv    st(1), st(0)", 2},                            //
          {"D9 E8", "fld1", 2},                                            //
          {"DD 45 F8", "fld     qword ptr [ebp-$08]", 3},                  // @c x87 memory
          {"DB 28", "fld     tbyte ptr [eax]", 2},                         //
          {"DF E0", "fnstsw  ax", 2},                                      //
          {"D9 D1", "DB      $D9, $D1  //", 2},                            // undefined x87 form
          {"66 40", "inc     ax", 2},                                      // @e
          {"40", "inc     eax", 1},                                        //
          {"F6 C1 05", "test    cl, $05", 3},                              // @g with @h
          {"F7 D8", "neg     eax", 2},                                     //
          {"FE C0", "inc     al", 2},                                      //
          {"FE F8", "DB      $FE, $F8  //", 2},                            // undefined group slot
          {"FF 15 00 20 40 00", "call    dword ptr [$402000]", 6},         //
          {"FF 2D 00 20 40 00", "jmp     [$402000]", 6},                   // far form, size 6
          {"A5", "movsd", 1},                                              // @o
          {"66 A5", "movsw", 2},                                           //
          {"98", "cwde", 1},                                               //
          {"66 98", "cbw", 2},                                             //
          {"99", "cdq", 1},                                                //
          {"66 99", "cwd", 2},                                             //
          {"64 A1 00 00 00 00", "mov     eax, dword ptr fs:[$0000]", 6},   // @p
          {"2E 8B 00", "mov     eax, cs:[eax]", 3},                        //
          {"0F 60 C1", "DB      $0F, $60, $C1  //punpcklbw MM0, MM1", 3},  // %c with comment
          {"C4 00", "DB      $C4, $00  //les     eax, [eax]", 2},          //
          {"D6", "DB      $D6  //", 1},                                    //
          {"0F 44 C1", "cmove   eax, ecx", 3},                             // two-byte map
          {"0F 94 C0", "setz    al", 3},                                   //
          {"0F 85 10 00 00 00", "jnz     +$00000010", 6},                  //
          {"0F BA E0 05", "bt      eax, $05", 4},                          // bit-test group
          {"0F C7 08", "cmpxchg8b qword ptr [eax]", 3},                    // longer mnemonic
          {"0F 71 D0 04", "psrlw   MM0, $04", 4},                          //
          {"0F 10 C1", "DB      $0F, $10  //", 2},                         // SSE is not covered
          {"C1 E0 04", "shl     eax, $04", 3},                             //
          {"D1 F8", "sar     eax, 1", 2},                                  //
      }));
}

// RIP-relative targets count from the end of the whole instruction: at 0x400000, the 7-byte load
// with displacement 0x10 names 0x400017, and the 10-byte mov with a 4-byte immediate names
// 0x40001A, so the immediate's length is included. Unlike 32-bit mode, rep, lock and bnd are
// written in front of the instruction they modify, within one line and one length. 06 is valid in
// 32-bit code but comes back raw here.
TEST(TDisAsm, DecodesSixtyFourBitForms) {
  ASSERT_NO_FATAL_FAILURE(expectCases(
      X86Mode::k64, 0x400000,
      {
          {"48 8B 05 10 00 00 00", "mov     rax, qword ptr [$400017]", 7},  // RIP-relative
          {"8B 05 F0 FF FF FF", "mov     eax, [$3FFFF6]", 6},               //
          {"C7 05 10 00 00 00 01 00 00 00", "mov     dword ptr [$40001A], $00000001", 10},
          {"41 57", "push    r15", 2},                                  // REX.B, 64-bit push
          {"66 41 57", "push    r15w", 3},                              //
          {"40 88 F0", "mov     al, sil", 3},                           // REX byte registers
          {"88 F0", "mov     al, dh", 2},                               //
          {"45 31 C0", "xor     r8d, r8d", 3},                          //
          {"42 8B 04 A0", "mov     eax, [rax+r12*4]", 4},               // REX.X
          {"4C 8D 04 CD 00 00 00 00", "lea     r8, [$0000+rcx*8]", 8},  //
          {"48 83 EC 08", "sub     rsp, +$08", 4},                      //
          {"48 81 EC 00 01 00 00", "sub     rsp, $00000100", 7},        // Iz under REX.W
          {"48 B8 11 22 33 44 55 66 77 88", "mov     rax, $8877665544332211", 10},
          {"48 8B 85 F0 FF FF FF", "mov     rax, qword ptr [rbp-$0010]", 7},
          {"48 63 C7", "movsxd  rax, edi", 3},  //
          {"48 98", "cdqe", 2},                 //
          {"48 99", "cqo", 2},                  //
          {"FF D0", "call    rax", 2},          //
          {"FF 24 C5 00 10 40 00", "jmp     qword ptr [$401000+rax*8]", 7},
          {"E8 10 00 00 00", "call    +$00000010", 5},               //
          {"E3 FE", "jrcxz   -$02", 2},                              //
          {"F3 0F 1E FA", "endbr64", 4},                             //
          {"F3 0F 1E C8", "nop     eax", 4},                         //
          {"0F 1F 44 00 00", "nop     dword ptr [rax+rax+$00]", 5},  //
          {"66 2E 0F 1F 84 00 00 00 00 00", "nop     word ptr cs:[rax+rax+$0000]", 10},
          {"90", "nop", 1},                                    //
          {"66 90", "xchg    ax, ax", 2},                      //
          {"F3 90", "pause", 2},                               //
          {"41 90", "xchg    eax, r8d", 2},                    //
          {"F3 48 AB", "rep stosq", 3},                        //
          {"F3 C3", "rep ret", 2},                             //
          {"F2 E9 00 00 00 00", "bnd jmp     +$00000000", 6},  //
          {"F0 0F B1 11", "lock cmpxchg [rcx], edx", 4},       //
          {"66 0F EF C0", "pxor    xmm0, xmm0", 4},            // SSE2
          {"0F EF C0", "pxor    MM0, MM0", 3},                 //
          {"F2 0F 10 05 00 00 00 00", "movsd   xmm0, qword ptr [$400008]", 8},
          {"66 48 0F 6E C0", "movq    xmm0, rax", 5},             //
          {"66 0F 7E C0", "movd    eax, xmm0", 4},                //
          {"F3 0F 7E 06", "movq    xmm0, qword ptr [rsi]", 4},    //
          {"66 0F D7 C1", "pmovmskb eax, xmm1", 4},               //
          {"66 0F 74 0E", "pcmpeqb xmm1, xmmword ptr [rsi]", 4},  //
          {"0F 29 07", "movaps  [rdi], xmm0", 3},                 //
          {"F3 0F 6F 06", "movdqu  xmm0, xmmword ptr [rsi]", 4},  //
          {"F2 48 0F 2A C0", "cvtsi2sd xmm0, rax", 5},            //
          {"F2 0F 2C C0", "cvttsd2si eax, xmm0", 4},              //
          {"66 0F 2E C1", "ucomisd xmm0, xmm1", 4},               //
          {"0F 12 C1", "movhlps xmm0, xmm1", 3},                  //
          {"0F 12 06", "movlps  xmm0, qword ptr [rsi]", 3},       //
          {"66 0F 38 00 C1", "pshufb  xmm0, xmm1", 5},            // 0x0F 0x38
          {"66 0F 3A 0F C1 08", "palignr xmm0, xmm1, $08", 6},    // 0x0F 0x3A
          {"66 0F 3A 63 C1 1A", "pcmpistri xmm0, xmm1, $1A", 6},  //
          {"66 48 0F 3A 16 C0 01", "pextrq  rax, xmm0, $01", 7},  //
          {"F3 48 0F B8 C7", "popcnt  rax, rdi", 5},              //
          {"0F BC C7", "bsf     eax, edi", 3},                    //
          {"F3 0F BC C7", "tzcnt   eax, edi", 4},                 //
          {"48 0F C7 0E", "cmpxchg16b qword ptr [rsi]", 4},       //
          {"41 0F C8", "bswap   r8d", 3},                         //
          {"0F 18 08", "prefetcht0 byte ptr [rax]", 3},           //
          {"DD 0C 24", "fisttp  qword ptr [rsp]", 3},             //
          {"06", "DB      $06  //", 1},                           // invalid in 64-bit
      }));
}

// The VEX prefix's fields each change the text: L the vector length, vvvv a source
// register, R/X/B the high registers, W the element or register size; and the operand
// kinds only VEX instructions have.
TEST(TDisAsm, DecodesVexInstructions64) {
  // Worked target: at 0x1000 the 8-byte vpcmpeqb with displacement 0x10 names 0x1000 + 8 + 0x10 =
  // 0x1018. In vblendvps the upper four bits of the immediate 0x30 select ymm3, and in the FMA4
  // pair the same immediate 0x20 selects xmm2 while W swaps which of the last two operands is the
  // memory one.
  ASSERT_NO_FATAL_FAILURE(expectCases(
      X86Mode::k64, 0x1000,
      {
          {"C5 F8 77", "vzeroupper", 3},                       // two-byte prefix, L clear
          {"C5 FC 77", "vzeroall", 3},                         // L set
          {"C4 41 35 EF C2", "vpxor   ymm8, ymm9, ymm10", 5},  // R, B and vvvv high
          {"C5 FE 6F 4E 20", "vmovdqu ymm1, ymmword ptr [rsi+$20]", 5},
          {"C5 7D 7F 3F", "vmovdqa [rdi], ymm15", 4},  //
          {"C5 FD 74 0D 10 00 00 00", "vpcmpeqb ymm1, ymm0, ymmword ptr [$1018]", 8},
          {"C5 F9 6E C6", "vmovd   xmm0, esi", 4},            // W clear
          {"C4 E1 F9 6E C6", "vmovq   xmm0, rsi", 5},         // W set
          {"C4 E2 75 45 C2", "vpsrlvd ymm0, ymm1, ymm2", 5},  //
          {"C4 E2 F1 45 C2", "vpsrlvq xmm0, xmm1, xmm2", 5},  //
          {"C5 F2 10 C2", "vmovss  xmm0, xmm1, xmm2", 4},     // register form
          {"C5 FA 10 00", "vmovss  xmm0, [rax]", 4},          // memory form
          {"C5 F3 58 00", "vaddsd  xmm0, xmm1, qword ptr [rax]", 4},
          {"C5 F0 12 C2", "vmovhlps xmm0, xmm1, xmm2", 4},  //
          {"C5 F0 12 00", "vmovlps xmm0, xmm1, qword ptr [rax]", 4},
          {"C5 ED 73 D8 08", "vpsrldq ymm2, ymm0, $08", 5},  // group, vvvv is the target
          {"C5 F8 AE 54 24 04", "vldmxcsr dword ptr [rsp+$04]", 6},
          {"C4 E3 75 4A C2 30", "vblendvps ymm0, ymm1, ymm2, ymm3", 6},  // register in imm8
          {"C4 E3 79 6B 08 20", "vfmaddsd xmm1, xmm0, [rax], xmm2", 6},  // FMA4, W clear
          {"C4 E3 F9 6B 08 20", "vfmaddsd xmm1, xmm0, xmm2, qword ptr [rax]", 6},  // W set
          {"C4 E2 75 B8 C2", "vfmadd231ps ymm0, ymm1, ymm2", 5},                   //
          {"C4 E2 F1 99 04 F1", "vfmadd132sd xmm0, xmm1, qword ptr [rcx+rsi*8]", 6},
          {"C4 E2 E0 F2 C1", "andn    rax, rbx, rcx", 5},                   // general registers
          {"C4 E2 60 F5 06", "bzhi    eax, [rsi], ebx", 5},                 //
          {"C4 43 FB F0 C1 07", "rorx    r8, r9, $07", 6},                  //
          {"C4 C2 20 F3 CC", "blsr    r11d, r12d", 5},                      //
          {"C4 42 A3 F6 D4", "mulx    r10, r11, r12", 5},                   //
          {"C5 FB 92 C8", "kmovd   k1, eax", 4},                            // mask registers
          {"C4 E1 F8 98 C1", "kortestq k0, k1", 5},                         //
          {"C5 F8 91 1C 24", "kmovw   [rsp], k3", 5},                       //
          {"C4 E2 CD 90 2C A1", "vpgatherdq ymm5, [rcx+xmm4*4], ymm6", 6},  // vector index
          {"C4 A2 4D 90 2C E1", "vpgatherdd ymm5, [rcx+ymm12*8], ymm6", 6},
          {"C4 E3 7D 1D 08 00", "vcvtps2ph [rax], ymm1, $00", 6},  // half-length memory
          {"C4 E2 7D 78 07", "vpbroadcastb ymm0, byte ptr [rdi]", 5},
          {"C4 E3 7D 39 C8 01", "vextracti128 xmm0, ymm1, $01", 6},
          {"C5 F3 C2 C2 01", "vcmpsd  xmm0, xmm1, xmm2, $01", 5},
      }));
}

// Expected lengths follow the encoding even though nothing is named: the VEX 0F38 case is three
// prefix bytes, opcode, ModRM and a 4-byte displacement, 9 in all, and the EVEX case is four
// prefix bytes, opcode, ModRM, SIB and a 1-byte displacement, 8 in all. A scan that resumes after
// each raw line relies on these lengths to stay aligned.
TEST(TDisAsm, FindsLengthsOfUncoveredOpcodes64) {
  // These show in raw form; what matters is that the whole instruction is consumed.
  ASSERT_NO_FATAL_FAILURE(expectCases(
      X86Mode::k64, 0,
      {
          {"C5 F8 31", "DB      $C5, $F8, $31  //", 3},  // VEX, no ModRM
          {"C4 E2 79 FF 05 00 00 00 00", "DB      $C4, $E2, $79, $FF, $05, $00, $00, $00, $00  //",
           9},                                                                   // VEX 0F38, RIP
          {"C4 E3 79 FF C1 20", "DB      $C4, $E3, $79, $FF, $C1, $20  //", 6},  // VEX 0F3A imm
          {"C4 E4 79 00 C1", "DB      $C4, $E4, $79, $00, $C1  //", 5},          // no such map
          {"62 F1 7C 48 10 44 24 01", "DB      $62, $F1, $7C, $48, $10, $44, $24, $01  //",
           8},                                                           // EVEX disp8
          {"0F 01 D0", "DB      $0F, $01, $D0  //", 3},                  // xgetbv
          {"0F AE F0", "DB      $0F, $AE, $F0  //", 3},                  // mfence
          {"0F AE 7C 24 08", "DB      $0F, $AE, $7C, $24, $08  //", 5},  // clflush mem
          {"66 0F 38 F6 C1", "DB      $66, $0F, $38, $F6, $C1  //", 5},  // adcx
          {"66 0F 3A CE C1 00", "DB      $66, $0F, $3A, $CE, $C1, $00  //", 6},
      }));
}

// 8B without its ModRM and E8 with two of its four displacement bytes are shown raw over all the
// bytes given. Sixteen 0x66 prefixes yield only 15 bytes, the x86 limit on instruction length, so
// the sixteenth starts the next decode.
TEST(TDisAsm, ShowsShortAndOverlongInputRaw) {
  ASSERT_NO_FATAL_FAILURE(expectCases(X86Mode::k32, 0,
                                      {
                                          {"8B", "DB      $8B  //", 1},
                                          {"E8 00 00", "DB      $E8, $00, $00  //", 3},
                                          {"66 66 66 66 66 66 66 66 66 66 66 66 66 66 66 66",
                                           "DB      $66, $66, $66, $66, $66, $66, $66, $66, "
                                           "$66, $66, $66, $66, $66, $66, $66  //",
                                           15},
                                      }));
  TDisAsm decoder(X86Mode::k64);
  // Empty input consumes nothing, so a caller looping on length must stop on zero rather than
  // decode forever.
  EXPECT_EQ(decoder.DisassembleOne(0, {}).length, 0u);
  // The full RIP-relative load needs 7 bytes; with 6 supplied the result is 6, the bytes
  // available.
  EXPECT_EQ(zentralog::InstructionLength(bytesOf("48 8B 05 10 00 00")), 6u);
}

// Collects one entry per handler call in order; the handlers reach it through the decoder's
// UserValue pointer, since their lambdas capture nothing.
struct Calls {
  std::vector<std::string> log;
};

// user is the pointer stored in UserValue, so it must point at a Calls for as long as the decoder
// calls these handlers.
void record(void* user, const std::string& entry) {
  static_cast<Calls*>(user)->log.push_back(entry);
}

// Each handler receives the address where its field starts, the value derived from it and the
// default text, and whatever it leaves in the text replaces that operand unchanged.
TEST(TDisAsm, HandlersReplaceOperandTextsVerbatim) {
  Calls calls;
  TDisAsm decoder(X86Mode::k32);
  decoder.UserValue = &calls;
  // For E8 0B 00 00 00 at 100 the field starts at 101 and the target is 100 + 5 + 0x0B = 116; the
  // default text is the displacement form +$0000000B.
  decoder.OnCallTarget = [](void* user, std::uint64_t field, std::uint64_t target,
                            std::string& text) {
    record(user, "call " + std::to_string(field) + " " + std::to_string(target) + " " + text);
    text = "Unit.Proc %s^x";  // escape-like characters must survive as they are
  };
  // For 74 FE at 200 the target is 200 + 2 - 2 = 200, a jump to itself; the replaced text follows
  // the jz mnemonic.
  decoder.OnJumpTarget = [](void* user, std::uint64_t, std::uint64_t target, std::string& text) {
    record(user, "jump " + std::to_string(target));
    text = "label";
  };
  // For 8B 0C 85 00 20 40 00 at 300 the displacement follows opcode, ModRM and SIB, so its field
  // is at 303; 0x402000 is 4202496 in decimal. Only the displacement is replaced, and the index
  // part +eax*4 stays.
  decoder.OnAddressName = [](void* user, std::uint64_t field, std::uint64_t value,
                             std::string& text) {
    record(user, "address " + std::to_string(field) + " " + std::to_string(value) + " " + text);
    text = "TableName";
  };
  // The push immediate at 401 is unsigned with size 4; the add immediate from 83 at 502 is
  // sign-extended with size 1, so it arrives as -$01 and is left as it is. Appending keeps the
  // default text in front of the addition.
  decoder.OnImmediate = [](void* user, std::uint64_t field, int size, std::string& text,
                           bool isSigned) {
    record(user, "immediate " + std::to_string(field) + " " + std::to_string(size) + " " +
                     (isSigned ? "signed " : "unsigned ") + text);
    if (!isSigned) {
      text += "  ; 'hello'";
    }
  };
  // Gets the decoder state, whose start is the instruction's address, and leaves the text alone,
  // so the load's output depends only on the address handler.
  decoder.OnOffsetOperand = [](void* user, const zentralog::TDecoderState& state, int size,
                               std::string&) {
    record(user, "offset " + std::to_string(state.start) + " " + std::to_string(size));
  };

  const std::vector<std::uint8_t> call = bytesOf("E8 0B 00 00 00");
  EXPECT_EQ(decoder.DisassembleOne(100, call).text, "call    Unit.Proc %s^x");
  const std::vector<std::uint8_t> jump = bytesOf("74 FE");
  EXPECT_EQ(decoder.DisassembleOne(200, jump).text, "jz      label");
  const std::vector<std::uint8_t> load = bytesOf("8B 0C 85 00 20 40 00");
  EXPECT_EQ(decoder.DisassembleOne(300, load).text, "mov     ecx, [TableName+eax*4]");
  const std::vector<std::uint8_t> push = bytesOf("68 00 30 40 00");
  EXPECT_EQ(decoder.DisassembleOne(400, push).text, "push    $00403000  ; 'hello'");
  const std::vector<std::uint8_t> add = bytesOf("83 C0 FF");
  EXPECT_EQ(decoder.DisassembleOne(500, add).text, "add     eax, -$01");

  // The log fixes which handlers each instruction calls and in what order: the load calls the
  // address handler before the offset handler, and neither the jump nor the call reaches the
  // immediate handler.
  EXPECT_EQ(calls.log, (std::vector<std::string>{
                           "call 101 116 +$0000000B",
                           "jump 200",
                           "address 303 4202496 $402000",
                           "offset 300 4",
                           "immediate 401 4 unsigned $00403000",
                           "immediate 502 1 signed -$01",
                       }));
}

TEST(TDisAsm, NamesRipRelativeTargetsThroughTheAddressHandler) {
  TDisAsm decoder(X86Mode::k64);
  std::uint64_t seenField = 0;
  std::uint64_t seenTarget = 0;
  // Points at the two locals so the captureless handler can write into them through UserValue;
  // seen must outlive the DisassembleOne call.
  struct Seen {
    std::uint64_t* field;
    std::uint64_t* target;
  } seen{&seenField, &seenTarget};
  decoder.UserValue = &seen;
  decoder.OnAddressName = [](void* user, std::uint64_t field, std::uint64_t value,
                             std::string& text) {
    *static_cast<Seen*>(user)->field = field;
    *static_cast<Seen*>(user)->target = value;
    text = "gCounter";
  };
  // cmp dword ptr [rip+0x100], 5: the immediate follows the displacement, so the target
  // counts from the end of the whole instruction.
  const std::vector<std::uint8_t> code = bytesOf("83 3D 00 01 00 00 05");
  const zentralog::TDisassembledInstruction result = decoder.DisassembleOne(0x1000, code);
  EXPECT_EQ(result.text, "cmp     dword ptr [gCounter], +$05");
  // The displacement starts after opcode 0x83 and ModRM 0x3D, at 0x1000 + 2; the target is 0x1000
  // + 7 + 0x100 = 0x1107, counting the trailing immediate byte.
  EXPECT_EQ(seenField, 0x1002u);
  EXPECT_EQ(seenTarget, 0x1107u);
}

}  // namespace
