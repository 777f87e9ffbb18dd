// The templates of 32-bit x86 code: integer instructions up to the conditional moves,
// cpuid, rdtsc and rdpmc, the x87 instructions and MMX.
#include "x86_templates.h"

#include <string_view>

#include "x86_template_text.h"

namespace zentralog {

namespace {

// Indexed by the low four bits of a condition opcode. The same table names the short jumps 0x70 +
// c and the two-byte jumps, setcc and cmov opcodes 0x0F 0x80 + c, 0x90 + c and 0x40 + c. For
// example, c = 4 gives "jz" at 0x74.
constexpr const char* kConditions[16] = {"o", "no", "b", "nb", "z", "nz", "be", "nbe",
                                         "s", "ns", "p", "np", "l", "nl", "le", "nle"};
// Index r is the register number that opcodes such as 0xB0 + r carry in their low three bits, so
// 0xB3 becomes "mov bl, ...".
constexpr const char* kByteRegisters[8] = {"al", "cl", "dl", "bl", "ah", "ch", "dh", "bh"};
// "@ea" + "x" gives eax or ax; the rest of each name follows the escape.
constexpr const char* kWideRegisters[8] = {"@eax", "@ecx", "@edx", "@ebx",
                                           "@esp", "@ebp", "@esi", "@edi"};

// Writes over only the slots it names. Every other slot keeps the "%c" that x86Templates32 stored
// before this call.
void fillOneByte(std::array<std::string, 256>& t) {
  // The eight arithmetic operations share one layout: 0x00 + 8 * n .. 0x05 + 8 * n.
  constexpr const char* kArithmetic[8] = {"add", "or", "adc", "sbb", "and", "sub", "xor", "cmp"};
  // Each operation n fills six consecutive slots from 8 * n. For example, n = 7 ("cmp") fills 0x38
  // through 0x3D, and the slots 0x06 and 0x07 of each block stay free for the entries set below.
  for (int n = 0; n < 8; ++n) {
    const std::string m = padMnemonic(kArithmetic[n]);
    t[8 * n + 0] = m + "#Eb , #Gb ";
    t[8 * n + 1] = m + "#Ev , #Gv ";
    t[8 * n + 2] = m + "#Gb , #Eb ";
    t[8 * n + 3] = m + "#Gv , #Ev ";
    t[8 * n + 4] = m + "al, #Ib ";
    t[8 * n + 5] = m + "@eax, #Iv ";
  }
  t[0x06] = "push    es";
  t[0x07] = "pop     es";
  t[0x0E] = "push    cs";
  t[0x0F] = "@c2";
  t[0x16] = "push    ss";
  t[0x17] = "pop     ss";
  t[0x1E] = "push    ds";
  t[0x1F] = "pop     ds";
  t[0x26] = "@pe";
  t[0x27] = "daa";
  t[0x2E] = "@pc";
  t[0x2F] = "das";
  t[0x36] = "@ps";
  t[0x37] = "aaa";
  t[0x3E] = "@pd";
  t[0x3F] = "aas";
  // One loop covers the seven opcode rows whose low three bits pick the register. For example, r =
  // 3 writes 0x43, 0x4B, 0x53, 0x5B, 0x93, 0xB3 and 0xBB.
  for (int r = 0; r < 8; ++r) {
    t[0x40 + r] = padMnemonic("inc") + kWideRegisters[r];
    t[0x48 + r] = padMnemonic("dec") + kWideRegisters[r];
    t[0x50 + r] = padMnemonic("push") + kWideRegisters[r];
    t[0x58 + r] = padMnemonic("pop") + kWideRegisters[r];
    // 0x90 would be "xchg eax, eax", so register 0 is named "nop" instead.
    t[0x90 + r] = r == 0 ? "nop" : padMnemonic("xchg") + "@eax, " + kWideRegisters[r];
    t[0xB0 + r] = padMnemonic("mov") + kByteRegisters[r] + ", #Ib ";
    t[0xB8 + r] = padMnemonic("mov") + kWideRegisters[r] + ", #Iv ";
  }
  t[0x60] = "pusha";
  t[0x61] = "popa";
  t[0x62] = "bound   #Gv , #Ma ";
  t[0x63] = "arpl    #Ew , #Gw ";
  t[0x64] = "@pf";
  t[0x65] = "@pg";
  t[0x66] = "@so";
  t[0x67] = "@sa";
  t[0x68] = "push    #Iv ";
  t[0x69] = "imul    #Gv , #Ev , #Iv ";
  t[0x6A] = "push    #Hb ";
  t[0x6B] = "imul    #Gv , #Ev , #Hb ";
  t[0x6C] = "insb";
  t[0x6D] = "ins@o4";
  t[0x6E] = "outsb";
  t[0x6F] = "outs@o4";
  for (int c = 0; c < 16; ++c) {
    t[0x70 + c] = padMnemonic(std::string("j") + kConditions[c]) + "#Jbj";
  }
  // 0x80 through 0x83 all take group "a". 0x82 repeats the 0x80 form, and 0x83 differs from 0x81
  // only in its immediate operand code.
  t[0x80] = "@ga#Eb , #Ib ";
  t[0x81] = "@ga#Ev , #Iv ";
  t[0x82] = "@ga#Eb , #Ib ";
  t[0x83] = "@ga#Ev , #Hb ";
  t[0x84] = "test    #Eb , #Gb ";
  t[0x85] = "test    #Ev , #Gv ";
  t[0x86] = "xchg    #Eb , #Gb ";
  t[0x87] = "xchg    #Ev , #Gv ";
  t[0x88] = "mov     #Eb , #Gb ";
  t[0x89] = "mov     #Ev , #Gv ";
  t[0x8A] = "mov     #Gb , #Eb ";
  t[0x8B] = "mov     #Gv , #Ev ";
  t[0x8C] = "mov     #Ew , #Sw ";
  t[0x8D] = "lea     #Gv , #M  ";
  t[0x8E] = "mov     #Sw , #Ew ";
  t[0x8F] = "pop     #Ev ";
  t[0x98] = "c@o2@o4@e ";
  t[0x99] = "c@o4@o8";
  t[0x9A] = "call    #Ap ";
  t[0x9B] = "wait";
  t[0x9C] = "pushf";
  t[0x9D] = "popf";
  t[0x9E] = "sahf";
  t[0x9F] = "lahf";
  t[0xA0] = "mov     al, #Ob ";
  t[0xA1] = "mov     @eax, #Ov ";
  t[0xA2] = "mov     #Ob , al";
  t[0xA3] = "mov     #Ov , @eax";
  t[0xA4] = "movsb";
  t[0xA5] = "movs@o4";
  t[0xA6] = "cmpsb";
  t[0xA7] = "cmps@o4";
  t[0xA8] = "test    al, #Ib ";
  t[0xA9] = "test    @eax, #Iv ";
  t[0xAA] = "stosb";
  t[0xAB] = "stos@o4";
  t[0xAC] = "lodsb";
  t[0xAD] = "lods@o4";
  t[0xAE] = "scasb";
  t[0xAF] = "scas@o4";
  // The shift group "b" takes its count from an immediate here, from the constant 1 at 0xD0/0xD1,
  // and from cl at 0xD2/0xD3.
  t[0xC0] = "@gb#Eb , #Ib ";
  t[0xC1] = "@gb#Ev , #Ib ";
  t[0xC2] = "ret     #Iw ";
  t[0xC3] = "ret";
  t[0xC4] = "%cles     #Gv , #Mp ";
  t[0xC5] = "lds     #Gv , #Mp ";
  t[0xC6] = "mov     #Eb , #Ib ";
  t[0xC7] = "mov     #Ev , #Iv ";
  t[0xC8] = "enter   #Iw , #Ib ";
  t[0xC9] = "leave";
  t[0xCA] = "retf    #Iw ";
  t[0xCB] = "retf";
  t[0xCC] = "int3";
  t[0xCD] = "int     #Ib ";
  t[0xCE] = "into";
  t[0xCF] = "iret";
  t[0xD0] = "@gb#Eb , 1";
  t[0xD1] = "@gb#Ev , 1";
  t[0xD2] = "@gb#Eb , cl";
  t[0xD3] = "@gb#Ev , cl";
  t[0xD4] = "aam     #Ib ";
  t[0xD5] = "aad     #Ib ";
  t[0xD6] = "%c";
  t[0xD7] = "xlat";
  // 0xD8 through 0xDF become "@ca" through "@ch". The letter runs in the same escape order as the
  // eight rows of the x87 table.
  for (int e = 0; e < 8; ++e) {
    t[0xD8 + e] = std::string("@c") + static_cast<char>('a' + e);
  }
  t[0xE0] = "loopne  #Jbj";
  t[0xE1] = "loope   #Jbj";
  t[0xE2] = "loop    #Jbj";
  t[0xE3] = "jcxz    #Jbj";
  t[0xE4] = "in      al, #Ib ";
  t[0xE5] = "in      @eax, #Ib ";
  t[0xE6] = "out     #Ib , al";
  t[0xE7] = "out     #Ib , @eax";
  t[0xE8] = "call    #Jvc";
  t[0xE9] = "jmp     #Jvj";
  t[0xEA] = "jmp     #Ap ";
  t[0xEB] = "jmp     #Jbj";
  t[0xEC] = "in      al, dx";
  t[0xED] = "in      @eax, dx";
  t[0xEE] = "out     dx, al";
  t[0xEF] = "out     dx, @eax";
  t[0xF0] = "lock";
  t[0xF1] = "%c";
  t[0xF2] = "repne";
  t[0xF3] = "rep";
  t[0xF4] = "hlt";
  t[0xF5] = "cmc";
  t[0xF6] = "@gc#Eb @h1";
  t[0xF7] = "@gc#Ev @h2";
  // 0xF8 through 0xFD, in order. 0xFE and 0xFF are the group entries set just after.
  constexpr const char* kFlagOps[6] = {"clc", "stc", "cli", "sti", "cld", "std"};
  for (int n = 0; n < 6; ++n) {
    t[0xF8 + n] = kFlagOps[n];
  }
  t[0xFE] = "@gd@h3";
  t[0xFF] = "@ge@h4";
}

// Entries for the opcode byte that follows 0x0F. As in fillOneByte, slots not named here keep
// "%c".
void fillTwoByte(std::array<std::string, 256>& t) {
  t[0x00] = "@gf#Ew ";
  t[0x02] = "lar     #Gv , #Ew ";
  t[0x03] = "lsl     #Gv , #Ew ";
  t[0x06] = "clts";
  t[0x08] = "invd";
  t[0x09] = "wbinvd";
  t[0x0B] = "ud2";
  t[0x20] = "mov     #Rd , #Cd ";
  t[0x21] = "mov     #Rd , #Dd ";
  t[0x22] = "mov     #Cd , #Rd ";
  t[0x23] = "mov     #Dd , #Rd ";
  t[0x30] = "wrmsr";
  t[0x31] = "rdtsc";
  t[0x32] = "rdmsr";
  t[0x33] = "rdpmc";
  // c covers all sixteen conditions, so each of the three loops fills a full row of 16 opcodes.
  for (int c = 0; c < 16; ++c) {
    // The conditional moves say e and ne where the jumps say z and nz.
    const std::string name = c == 4 ? "e" : c == 5 ? "ne" : kConditions[c];
    t[0x40 + c] = padMnemonic("cmov" + name) + "#Gv , #Ev ";
    t[0x80 + c] = padMnemonic(std::string("j") + kConditions[c]) + "#Jvj";
    t[0x90 + c] = padMnemonic(std::string("set") + kConditions[c]) + "#Eb ";
  }
  constexpr const char* kUnpack[12] = {"punpcklbw", "punpcklwd", "punpckldq", "packsswb",
                                       "pcmpgtb",   "pcmpgtw",   "pcmpgtd",   "packuswb",
                                       "punpckhbw", "punpckhwd", "punpckhdq", "packssdw"};
  // n = 0..11 fills 0x60 through 0x6B. The entries start with "%c" ahead of the padded mnemonic,
  // unlike the other two-byte templates.
  for (int n = 0; n < 12; ++n) {
    t[0x60 + n] = "%c" + padMnemonic(kUnpack[n]) + "#Pq , #Qd ";
  }
  t[0x6E] = "movd    #Pd , #Ed ";
  t[0x6F] = "movq    #Pq , #Qq ";
  t[0x71] = "@gg#Qq , #Ib ";
  t[0x72] = "@gh#Qq , #Ib ";
  t[0x73] = "@gi#Qq , #Ib ";
  t[0x77] = "emms";
  t[0x7E] = "movd    #Ed , #Pd ";
  t[0x7F] = "movq    #Qq , #Pq ";
  t[0xA0] = "push    fs";
  t[0xA1] = "pop     fs";
  t[0xA2] = "cpuid";
  t[0xA3] = "bt      #Ev , #Gv ";
  t[0xA4] = "shld    #Ev , #Gv , #Ib ";
  t[0xA5] = "shld    #Ev , #Gv , cl";
  t[0xA8] = "push    gs";
  t[0xA9] = "pop     gs";
  t[0xAA] = "rsm";
  t[0xAB] = "bts     #Ev , #Gv ";
  t[0xAC] = "shrd    #Ev , #Gv , #Ib ";
  t[0xAD] = "shrd    #Ev , #Gv , cl";
  t[0xAF] = "imul    #Gv , #Ev ";
  t[0xB0] = "cmpxchg #Eb , #Gb ";
  t[0xB1] = "cmpxchg #Ev , #Gv ";
  t[0xB2] = "lss     #Gv , #Mp ";
  t[0xB3] = "btr     #Ev , #Gv ";
  t[0xB4] = "lfs     #Gv , #Mp ";
  t[0xB5] = "lgs     #Gv , #Mp ";
  t[0xB6] = "movzx   #Gv , #Eb ";
  t[0xB7] = "movzx   #Gv , #Ew ";
  t[0xB9] = "ud2";
  t[0xBA] = "@gk#Ev , #Ib ";
  t[0xBB] = "btc     #Ev , #Gv ";
  t[0xBC] = "bsf     #Gv , #Ev ";
  t[0xBD] = "bsr     #Gv , #Ev ";
  t[0xBE] = "movsx   #Gv , #Eb ";
  t[0xBF] = "movsx   #Gv , #Ew ";
  t[0xC0] = "xadd    #Eb , #Gb ";
  t[0xC1] = "xadd    #Ev , #Gv ";
  t[0xC7] = "@gj#Mq ";
  for (int r = 0; r < 8; ++r) {
    t[0xC8 + r] = padMnemonic("bswap") + kWideRegisters[r];
  }
  // Runs after all other assignments, so a pair would overwrite an earlier slot. The 32 opcodes
  // listed are disjoint from the slots set above.
  for (const auto& [opcode, name] : mmxArithmetic()) {
    t[opcode] = padMnemonic(name) + "#Pq , #Qq ";
  }
}

// Each letter maps to row letter - 'a', so 'a' through 'm' fill all 13 rows of groups. The eight
// names per row are indexed by the ModRM reg field.
void fillGroups(X86TemplateTables& t) {
  const auto group = [&t](char letter, std::array<const char*, 8> names) {
    for (int r = 0; r < 8; ++r) {
      // A null name stores "%c" for that reg value. Rows 'l' and 'm' therefore hold only "%c" in
      // the 32-bit set.
      t.groups[letter - 'a'][r] = names[r] ? padMnemonic(names[r]) : "%c";
    }
  };
  group('a', {"add", "or", "adc", "sbb", "and", "sub", "xor", "cmp"});
  group('b', {"rol", "ror", "rcl", "rcr", "shl", "shr", "sal", "sar"});
  group('c', {"test", "test", "not", "neg", "mul", "imul", "div", "idiv"});
  group('d', {"inc", "dec", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr});
  group('e', {"inc", "dec", "call", "call", "jmp", "jmp", "push", nullptr});
  group('f', {"sldt", "str", "lldt", "ltr", "verr", "verw", nullptr, nullptr});
  group('g', {nullptr, nullptr, "psrlw", nullptr, "psraw", nullptr, "psllw", nullptr});
  group('h', {nullptr, nullptr, "psrld", nullptr, "psrad", nullptr, "pslld", nullptr});
  group('i', {nullptr, nullptr, "psrlq", nullptr, nullptr, nullptr, "psllq", nullptr});
  group('j', {nullptr, "cmpxchg8b", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr});
  group('k', {nullptr, nullptr, nullptr, nullptr, "bt", "bts", "btr", "btc"});
  group('l', {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr});
  group('m', {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr});
  // Four rows of eight operand texts by reg value. In the first three rows, indexes 2 through 7
  // are empty strings.
  t.operandGroups[0] = {", #Ib ", ", #Ib ", "", "", "", "", "", ""};
  t.operandGroups[1] = {", #Iv ", ", #Iv ", "", "", "", "", "", ""};
  t.operandGroups[2] = {"#Eb ", "#Eb ", "", "", "", "", "", ""};
  t.operandGroups[3] = {"#Ev ", "#Ev ", "#Ev ", "#Ep ", "#Ev ", "#Ep ", "#Ev ", ""};
}

// One row of eight x87 register forms (modrm 0xC0 + 8 * row + i).
enum class X87Row { kRaw, kToTop, kFromTop, kSingle };

// Register forms live after the 8 memory forms. Row 2, i = 5 lands in slot 8 + 16 + 5 = 29, which
// is ModRM 0xC0 + 0x15 = 0xD5.
void fillX87Row(std::array<std::string, 72>& escape, int row, X87Row kind, const char* name) {
  for (int i = 0; i < 8; ++i) {
    // Built for every kind, although kRaw does not use it and stores "%c" instead.
    const std::string sti = "st(" + std::to_string(i) + ")";
    std::string& slot = escape[8 + 8 * row + i];
    switch (kind) {
      case X87Row::kRaw:
        slot = "%c";
        break;
      case X87Row::kToTop:
        slot = padMnemonic(name) + "st(0), " + sti;
        break;
      case X87Row::kFromTop:
        slot = padMnemonic(name) + sti + ", st(0)";
        break;
      case X87Row::kSingle:
        slot = padMnemonic(name) + sti;
        break;
    }
  }
}

// Each escape gets all 72 slots: 8 from memory() and 64 from rows(). single() then overwrites
// individual slots, so its calls must come after the rows() call for the same escape.
void fillX87(std::array<std::array<std::string, 72>, 8>& x87) {
  const auto memory = [&x87](int escape, std::array<const char*, 8> forms) {
    for (int r = 0; r < 8; ++r) {
      // A null memory form stores "%c" for that reg value.
      x87[escape][r] = forms[r] ? forms[r] : "%c";
    }
  };
  const auto rows = [&x87](int escape, std::array<std::pair<X87Row, const char*>, 8> forms) {
    for (int row = 0; row < 8; ++row) {
      fillX87Row(x87[escape], row, forms[row].first, forms[row].second);
    }
  };
  const auto single = [&x87](int escape, int modrm, const char* text) {
    // Slot 8 + modrm - 0xC0. For example, 0xE9 gives slot 8 + 0x29 = 49, which is row 5, position
    // 1.
    x87[escape][8 + modrm - 0xC0] = text;
  };
  using R = X87Row;
  // 0xD8: single-precision memory operands and st(0), st(i) register forms.
  memory(0, {"fadd    #Md ", "fmul    #Md ", "fcom    #Md ", "fcomp   #Md ", "fsub    #Md ",
             "fsubr   #Md ", "fdiv    #Md ", "fdivr   #Md "});
  // kToTop rows write "name st(0), st(i)", such as "fadd    st(0), st(3)" for ModRM 0xC3.
  rows(0, {{{R::kToTop, "fadd"},
            {R::kToTop, "fmul"},
            {R::kToTop, "fcom"},
            {R::kToTop, "fcomp"},
            {R::kToTop, "fsub"},
            {R::kToTop, "fsubr"},
            {R::kToTop, "fdiv"},
            {R::kToTop, "fdivr"}}});
  // 0xD9: loads, stores, control words and the constant and transcendental operations.
  memory(1, {"fld     #Md ", nullptr, "fst     #Md ", "fstp    #Md ", "fldenv  #M  ",
             "fldcw   #Mw ", "fnstenv #M  ", "fnstcw  #Mw "});
  // Rows 2 through 7 start as "%c". Only the slots named by single() and kD9Singles below replace
  // them.
  rows(1, {{{R::kSingle, "fld"},
            {R::kSingle, "fxch"},
            {R::kRaw, nullptr},
            {R::kRaw, nullptr},
            {R::kRaw, nullptr},
            {R::kRaw, nullptr},
            {R::kRaw, nullptr},
            {R::kRaw, nullptr}}});
  // Slot 8 + 0x10 = 24, which lies in row 2, otherwise "%c".
  single(1, 0xD0, "fnop");
  constexpr const char* kD9Singles[32] = {
      "fchs",  "fabs",    nullptr,  nullptr,   "ftst",    "fxam",   nullptr,   nullptr,
      "fld1",  "fldl2t",  "fldl2e", "fldpi",   "fldlg2",  "fldln2", "fldz",    nullptr,
      "f2xm1", "fyl2x",   "fptan",  "fpatan",  "fxtract", "fprem1", "fdecstp", "fincstp",
      "fprem", "fyl2xp1", "fsqrt",  "fsincos", "frndint", "fscale", "fsin",    "fcos"};
  // i = 0..31 reaches ModRM 0xE0 through 0xFF, which is slots 40 through 71, the last slot of the
  // escape. A null entry leaves that slot as "%c".
  for (int i = 0; i < 32; ++i) {
    if (kD9Singles[i]) {
      single(1, 0xE0 + i, kD9Singles[i]);
    }
  }
  // 0xDA: 32-bit integer operands and the conditional moves.
  memory(2, {"fiadd   #Md ", "fimul   #Md ", "ficom   #Md ", "ficomp  #Md ", "fisub   #Md ",
             "fisubr  #Md ", "fidiv   #Md ", "fidivr  #Md "});
  rows(2, {{{R::kToTop, "fcmovb"},
            {R::kToTop, "fcmove"},
            {R::kToTop, "fcmovbe"},
            {R::kToTop, "fcmovu"},
            {R::kRaw, nullptr},
            {R::kRaw, nullptr},
            {R::kRaw, nullptr},
            {R::kRaw, nullptr}}});
  // Overrides one slot of row 5, which rows() had set to "%c".
  single(2, 0xE9, "fucompp");
  // 0xDB: 32-bit integer and 80-bit loads and stores.
  memory(3, {"fild    #Md ", nullptr, "fist    #Md ", "fistp   #Md ", nullptr, "fld     #Mt ",
             nullptr, "fstp    #Mt "});
  rows(3, {{{R::kToTop, "fcmovnb"},
            {R::kToTop, "fcmovne"},
            {R::kToTop, "fcmovnbe"},
            {R::kToTop, "fcmovnu"},
            {R::kRaw, nullptr},
            {R::kToTop, "fucomi"},
            {R::kToTop, "fcomi"},
            {R::kRaw, nullptr}}});
  // 0xE2 and 0xE3 sit in row 4, which the rows() call above left as "%c".
  single(3, 0xE2, "fnclex");
  single(3, 0xE3, "fninit");
  // 0xDC: double-precision memory operands and st(i), st(0) register forms.
  memory(4, {"fadd    #Mq ", "fmul    #Mq ", "fcom    #Mq ", "fcomp   #Mq ", "fsub    #Mq ",
             "fsubr   #Mq ", "fdiv    #Mq ", "fdivr   #Mq "});
  // kFromTop rows write "name st(i), st(0)". In this escape, rows 4 and 5 and rows 6 and 7 list
  // "fsubr"/"fsub" and "fdivr"/"fdiv" in that order.
  rows(4, {{{R::kFromTop, "fadd"},
            {R::kFromTop, "fmul"},
            {R::kRaw, nullptr},
            {R::kRaw, nullptr},
            {R::kFromTop, "fsubr"},
            {R::kFromTop, "fsub"},
            {R::kFromTop, "fdivr"},
            {R::kFromTop, "fdiv"}}});
  // 0xDD: double-precision loads and stores, state and status word.
  memory(5, {"fld     #Mq ", nullptr, "fst     #Mq ", "fstp    #Mq ", "frstor  #M  ", nullptr,
             "fnsave  #M  ", "fnstsw  #Mw "});
  rows(5, {{{R::kSingle, "ffree"},
            {R::kRaw, nullptr},
            {R::kSingle, "fst"},
            {R::kSingle, "fstp"},
            {R::kSingle, "fucom"},
            {R::kSingle, "fucomp"},
            {R::kRaw, nullptr},
            {R::kRaw, nullptr}}});
  // 0xDE: 16-bit integer operands and the popping register forms.
  memory(6, {"fiadd   #Mw ", "fimul   #Mw ", "ficom   #Mw ", "ficomp  #Mw ", "fisub   #Mw ",
             "fisubr  #Mw ", "fidiv   #Mw ", "fidivr  #Mw "});
  rows(6, {{{R::kFromTop, "faddp"},
            {R::kFromTop, "fmulp"},
            {R::kRaw, nullptr},
            {R::kRaw, nullptr},
            {R::kFromTop, "fsubrp"},
            {R::kFromTop, "fsubp"},
            {R::kFromTop, "fdivrp"},
            {R::kFromTop, "fdivp"}}});
  // 0xD9 falls in row 3, which rows() left as "%c".
  single(6, 0xD9, "fcompp");
  // 0xDF: 16- and 64-bit integers, packed decimals, status word to ax.
  memory(7, {"fild    #Mw ", nullptr, "fist    #Mw ", "fistp   #Mw ", "fbld    #Mt ",
             "fild    #Mq ", "fbstp   #Mt ", "fistp   #Mq "});
  rows(7, {{{R::kRaw, nullptr},
            {R::kRaw, nullptr},
            {R::kRaw, nullptr},
            {R::kRaw, nullptr},
            {R::kRaw, nullptr},
            {R::kToTop, "fucomip"},
            {R::kToTop, "fcomip"},
            {R::kRaw, nullptr}}});
  // The whole text, operand included, is fixed here, because this form takes no st(i) operand.
  single(7, 0xE0, "fnstsw  ax");
}

}  // namespace

// Pads to 8 characters, or adds one space when the mnemonic is 8 or longer. For example, "add" (3)
// gets 5 spaces, "cmpxchg" (7) gets 1 space, and "cmpxchg8b" (9) also gets 1, giving 10
// characters.
std::string padMnemonic(std::string_view mnemonic) {
  std::string padded(mnemonic);
  padded.append(padded.size() < 8 ? 8 - padded.size() : 1, ' ');
  return padded;
}

// A function-local static, built on the first call and shared by every later caller. The pairs are
// not in opcode order, and the last three are in the 0x74..0x76 range.
const std::array<std::pair<std::uint8_t, const char*>, 32>& mmxArithmetic() {
  static const std::array<std::pair<std::uint8_t, const char*>, 32> kOpcodes = {{
      {0xD1, "psrlw"},   {0xD2, "psrld"},   {0xD3, "psrlq"},   {0xD5, "pmullw"},  {0xD8, "psubusb"},
      {0xD9, "psubusw"}, {0xDB, "pand"},    {0xDC, "paddusb"}, {0xDD, "paddusw"}, {0xDF, "pandn"},
      {0xE1, "psraw"},   {0xE2, "psrad"},   {0xE5, "pmulhw"},  {0xE8, "psubsb"},  {0xE9, "psubsw"},
      {0xEB, "por"},     {0xEC, "paddsb"},  {0xED, "paddsw"},  {0xEF, "pxor"},    {0xF1, "psllw"},
      {0xF2, "pslld"},   {0xF3, "psllq"},   {0xF5, "pmaddwd"}, {0xF8, "psubb"},   {0xF9, "psubw"},
      {0xFA, "psubd"},   {0xFC, "paddb"},   {0xFD, "paddw"},   {0xFE, "paddd"},   {0x74, "pcmpeqb"},
      {0x75, "pcmpeqw"}, {0x76, "pcmpeqd"},
  }};
  return kOpcodes;
}

// The lambda runs once, on the first call. C++ makes concurrent first callers wait for it, and
// every call returns the same object.
const X86TemplateTables& x86Templates32() {
  static const X86TemplateTables kTables = [] {
    X86TemplateTables t;
    // Every oneByte and twoByte slot starts as "%c", so opcodes the fill functions skip never stay
    // empty. The prefixed maps and sizedMnemonics are left as empty strings in this set.
    for (std::string& entry : t.oneByte) {
      entry = "%c";
    }
    for (std::string& entry : t.twoByte) {
      entry = "%c";
    }
    // The fill functions only assign named slots, so they must run after the "%c" loops or those
    // loops would erase them.
    fillOneByte(t.oneByte);
    fillTwoByte(t.twoByte);
    fillGroups(t);
    fillX87(t.x87);
    return t;
  }();
  return kTables;
}

}  // namespace zentralog
