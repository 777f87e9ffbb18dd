// The templates of 64-bit code, derived from the 32-bit set.
#include "x86_templates.h"

#include <string_view>

#include "reporter/support/replace_all.h"
#include "x86_template_text.h"

namespace zentralog {

namespace {

// Rewrites the copied 32-bit one-byte table in place. The blanket token rewrites run first, so the
// fixed assignments further down always win over them for the opcodes they name.
void adaptOneByte(std::array<std::string, 256>& t) {
  for (int opcode = 0; opcode < 256; ++opcode) {
    // Immediates and branch displacements stay 32 bits wide under a 64-bit operand size;
    // only mov reg, imm (0xB8..0xBF) takes a full 64-bit immediate.
    if (opcode < 0xB8 || opcode > 0xBF) {
      // The pattern includes the trailing separator space, so only a whole "#Iv" operand token is
      // rewritten. The 0xB8..0xBF entries are skipped here and are also replaced wholesale below.
      replaceAll(t[opcode], "#Iv ", "#Iz ");
    }
    // Runs for every opcode, including 0xB8..0xBF, because no branch takes a 64-bit displacement.
    replaceAll(t[opcode], "#Jv", "#Jz");
  }
  // These opcodes are not valid in 64-bit mode. They get the same "%c" entry that the 32-bit set
  // uses for opcodes it leaves raw.
  for (int opcode : {0x06, 0x07, 0x0E, 0x16, 0x17, 0x1E, 0x1F, 0x27, 0x2F, 0x37,
                     0x3F, 0x60, 0x61, 0x82, 0x9A, 0xCE, 0xD4, 0xD5, 0xD6, 0xEA}) {
    t[opcode] = "%c";
  }
  constexpr char kHex[] = "0123456789abcdef";
  // Opcodes 0x40..0x4F become REX prefixes. Each gets "@x" followed by its low nibble as one
  // lowercase hex digit, so 0x4D becomes "@xd" and 0x40 becomes "@x0".
  for (int r = 0; r < 16; ++r) {
    t[0x40 + r] = std::string("@x") + kHex[r];
  }
  // One template serves all eight opcodes of each row, because the register comes from the
  // opcode's low three bits. These writes replace whatever the loops above produced for these
  // slots.
  for (int r = 0; r < 8; ++r) {
    t[0x50 + r] = "push    #Zr ";
    t[0x58 + r] = "pop     #Zr ";
    t[0xB0 + r] = "mov     #Zb , #Ib ";
    t[0xB8 + r] = "mov     #Zv , #Iv ";
  }
  // Starts at 1 because 0x90 (nop or pause) gets its own directive just below. The register comes
  // from the low three bits, as for push and pop.
  for (int r = 1; r < 8; ++r) {
    t[0x90 + r] = "xchg    @eax, #Zv ";
  }
  t[0x90] = "@u0";
  t[0xC6] = "@u4";
  t[0xC7] = "@u5";
  // 0x62, 0xC4 and 0xC5 start EVEX and VEX encodings in 64-bit mode, so their entries become
  // directives.
  t[0x62] = "@v2";
  // In 64-bit mode 0x63 sign-extends a 32-bit #Ed source into a register of the operand size.
  t[0x63] = "movsxd  #Gv , #Ed ";
  t[0x8F] = "pop     #Er ";
  t[0x98] = "@z0";
  t[0x99] = "@z1";
  t[0xC4] = "@v4";
  t[0xC5] = "@v5";
  // In 64-bit mode the short jump at 0xE3 tests rcx.
  t[0xE3] = "jrcxz   #Jbj";
  t[0xF0] = "@rl";
  t[0xF2] = "@rn";
  t[0xF3] = "@rr";
}

// Edits the two-byte table in place. Entries cleared here are left empty, and the length comes
// from twoByteOpcodeLayout.
void adaptTwoByte(std::array<std::string, 256>& t) {
  for (std::string& entry : t) {
    // Opcodes the 32-bit set leaves raw get their length from the opcode layout instead.
    if (entry == "%c") {
      entry.clear();
    }
    // Same displacement narrowing as in the one-byte table; it affects the 0x80..0x8F jcc forms.
    replaceAll(entry, "#Jv", "#Jz");
  }
  // Only the mm (no-prefix) forms of 0x60..0x6B are written here. Their 0x66 xmm twins go into
  // prefixedTwoByte in fillPrefixed, and 0x6C and 0x6D have no mm form.
  constexpr const char* kUnpack[12] = {"punpcklbw", "punpcklwd", "punpckldq", "packsswb",
                                       "pcmpgtb",   "pcmpgtw",   "pcmpgtd",   "packuswb",
                                       "punpckhbw", "punpckhwd", "punpckhdq", "packssdw"};
  for (int n = 0; n < 12; ++n) {
    t[0x60 + n] = padMnemonic(kUnpack[n]) + "#Pq , #Qq ";
  }
  // Moves to and from control and debug registers use 64-bit general registers in 64-bit mode.
  for (int opcode = 0x20; opcode <= 0x23; ++opcode) {
    replaceAll(t[opcode], "#Rd", "#Rq");
  }
  t[0x05] = "syscall";
  t[0x38] = "@c3";
  t[0x3A] = "@c4";
  t[0x07] = "sysret";
  t[0x18] = "@gl#Mb ";
  // The hint-nop range 0x19..0x1F gets one shared template. 0x18 is kept out of it because it was
  // set just above.
  for (int opcode = 0x19; opcode <= 0x1F; ++opcode) {
    t[opcode] = "nop     #Ev ";
  }
  t[0x6E] = "@z2#Pd , #Ey ";
  t[0x7E] = "@z2#Ey , #Pd ";
  t[0xB9] = "ud1     #Gv , #Ev ";
  t[0xC3] = "movnti  #My , #Gy ";
  t[0xC7] = "@gj#Mq ";
  // bswap, like push, takes its register from the opcode's low three bits, which matches the
  // no-ModRM rule for 0xC8..0xCF in twoByteOpcodeLayout.
  for (int r = 0; r < 8; ++r) {
    t[0xC8 + r] = "bswap   #Zv ";
  }
  t[0xFF] = "ud0     #Gv , #Ev ";
}

// Two-byte opcodes whose MMX form has an SSE2 twin under the 0x66 prefix, beyond the
// 32-bit set's MMX coverage.
constexpr std::pair<std::uint8_t, const char*> kLaterMmx[] = {
    {0xD4, "paddq"},  {0xD7, "pmovmskb"}, {0xDA, "pminub"},  {0xDE, "pmaxub"},
    {0xE0, "pavgb"},  {0xE3, "pavgw"},    {0xE4, "pmulhuw"}, {0xEA, "pminsw"},
    {0xEE, "pmaxsw"}, {0xF4, "pmuludq"},  {0xF6, "psadbw"},  {0xFB, "psubq"},
};

// Fills prefixedTwoByte[opcode][form], where form 0 is no prefix, 1 is 0x66, 2 is 0xF3 and 3 is
// 0xF2; this order is fixed by the forms array in the sse lambda. It also rewrites a few twoByte
// entries.
void fillPrefixed(X86TemplateTables& t) {
  auto& p = t.prefixedTwoByte;
  const auto sse = [&p](int opcode, std::string_view none, std::string_view p66,
                        std::string_view pF3, std::string_view pF2) {
    const std::string_view forms[4] = {none, p66, pF3, pF2};
    for (int n = 0; n < 4; ++n) {
      // An empty form means "leave this slot alone". Passing "" never clears an entry, so slots
      // filled earlier, or by a later loop, survive.
      if (!forms[n].empty()) {
        p[opcode][n] = forms[n];
      }
    }
  };
  // The four arithmetic forms: packed single, packed double, scalar single, scalar double.
  const auto arithmetic = [&sse](int opcode, const std::string& stem) {
    // For example, arithmetic(0x58, "add") writes addps and addpd with full #Wx sources, then
    // addss with a #Wd source and addsd with a #Wq source.
    sse(opcode, padMnemonic(stem + "ps") + "#Vx , #Wx ", padMnemonic(stem + "pd") + "#Vx , #Wx ",
        padMnemonic(stem + "ss") + "#Vx , #Wd ", padMnemonic(stem + "sd") + "#Vx , #Wq ");
  };
  sse(0x10, "movups  #Vx , #Wx ", "movupd  #Vx , #Wx ", "movss   #Vx , #Wd ", "movsd   #Vx , #Wq ");
  sse(0x11, "movups  #Wx , #Vx ", "movupd  #Wx , #Vx ", "movss   #Wd , #Vx ", "movsd   #Wq , #Vx ");
  sse(0x12, "@u2", "movlpd  #Vx , #Wq ", "movsldup #Vx , #Wx ", "movddup #Vx , #Wq ");
  sse(0x13, "movlps  #Wq , #Vx ", "movlpd  #Wq , #Vx ", "", "");
  sse(0x14, "unpcklps #Vx , #Wx ", "unpcklpd #Vx , #Wx ", "", "");
  sse(0x15, "unpckhps #Vx , #Wx ", "unpckhpd #Vx , #Wx ", "", "");
  sse(0x16, "@u3", "movhpd  #Vx , #Wq ", "movshdup #Vx , #Wx ", "");
  sse(0x17, "movhps  #Wq , #Vx ", "movhpd  #Wq , #Vx ", "", "");
  sse(0x1E, "", "", "@u1", "");
  sse(0x28, "movaps  #Vx , #Wx ", "movapd  #Vx , #Wx ", "", "");
  sse(0x29, "movaps  #Wx , #Vx ", "movapd  #Wx , #Vx ", "", "");
  sse(0x2A, "cvtpi2ps #Vx , #Qq ", "cvtpi2pd #Vx , #Qq ", "cvtsi2ss #Vx , #Ey ",
      "cvtsi2sd #Vx , #Ey ");
  sse(0x2B, "movntps #Mx , #Vx ", "movntpd #Mx , #Vx ", "", "");
  sse(0x2C, "cvttps2pi #Pq , #Wq ", "cvttpd2pi #Pq , #Wx ", "cvttss2si #Gy , #Wd ",
      "cvttsd2si #Gy , #Wq ");
  sse(0x2D, "cvtps2pi #Pq , #Wq ", "cvtpd2pi #Pq , #Wx ", "cvtss2si #Gy , #Wd ",
      "cvtsd2si #Gy , #Wq ");
  sse(0x2E, "ucomiss #Vx , #Wd ", "ucomisd #Vx , #Wq ", "", "");
  sse(0x2F, "comiss  #Vx , #Wd ", "comisd  #Vx , #Wq ", "", "");
  sse(0x50, "movmskps #Gd , #Wx ", "movmskpd #Gd , #Wx ", "", "");
  arithmetic(0x51, "sqrt");
  sse(0x52, "rsqrtps #Vx , #Wx ", "", "rsqrtss #Vx , #Wd ", "");
  sse(0x53, "rcpps   #Vx , #Wx ", "", "rcpss   #Vx , #Wd ", "");
  sse(0x54, "andps   #Vx , #Wx ", "andpd   #Vx , #Wx ", "", "");
  sse(0x55, "andnps  #Vx , #Wx ", "andnpd  #Vx , #Wx ", "", "");
  sse(0x56, "orps    #Vx , #Wx ", "orpd    #Vx , #Wx ", "", "");
  sse(0x57, "xorps   #Vx , #Wx ", "xorpd   #Vx , #Wx ", "", "");
  arithmetic(0x58, "add");
  arithmetic(0x59, "mul");
  sse(0x5A, "cvtps2pd #Vx , #Wq ", "cvtpd2ps #Vx , #Wx ", "cvtss2sd #Vx , #Wd ",
      "cvtsd2ss #Vx , #Wq ");
  sse(0x5B, "cvtdq2ps #Vx , #Wx ", "cvtps2dq #Vx , #Wx ", "cvttps2dq #Vx , #Wx ", "");
  arithmetic(0x5C, "sub");
  arithmetic(0x5D, "min");
  arithmetic(0x5E, "div");
  arithmetic(0x5F, "max");
  constexpr const char* kUnpack[12] = {"punpcklbw", "punpcklwd", "punpckldq", "packsswb",
                                       "pcmpgtb",   "pcmpgtw",   "pcmpgtd",   "packuswb",
                                       "punpckhbw", "punpckhwd", "punpckhdq", "packssdw"};
  for (int n = 0; n < 12; ++n) {
    // Only column 1 (0x66) is written. The no-prefix mm forms of these opcodes stay in twoByte.
    p[0x60 + n][1] = padMnemonic(kUnpack[n]) + "#Vx , #Wx ";
  }
  sse(0x6C, "", "punpcklqdq #Vx , #Wx ", "", "");
  sse(0x6D, "", "punpckhqdq #Vx , #Wx ", "", "");
  sse(0x6E, "", "@z2#Vx , #Ey ", "", "");
  sse(0x6F, "", "movdqa  #Vx , #Wx ", "movdqu  #Vx , #Wx ", "");
  sse(0x70, "pshufw  #Pq , #Qq , #Ib ", "pshufd  #Vx , #Wx , #Ib ", "pshufhw #Vx , #Wx , #Ib ",
      "pshuflw #Vx , #Wx , #Ib ");
  sse(0x71, "", "@gg#Wx , #Ib ", "", "");
  sse(0x72, "", "@gh#Wx , #Ib ", "", "");
  sse(0x73, "", "@gm#Wx , #Ib ", "", "");
  sse(0x7C, "", "haddpd  #Vx , #Wx ", "", "haddps  #Vx , #Wx ");
  sse(0x7D, "", "hsubpd  #Vx , #Wx ", "", "hsubps  #Vx , #Wx ");
  sse(0x7E, "", "@z2#Ey , #Vx ", "movq    #Vx , #Wq ", "");
  sse(0x7F, "", "movdqa  #Wx , #Vx ", "movdqu  #Wx , #Vx ", "");
  sse(0xB8, "", "", "popcnt  #Gv , #Ev ", "");
  sse(0xBC, "", "", "tzcnt   #Gv , #Ev ", "");
  sse(0xBD, "", "", "lzcnt   #Gv , #Ev ", "");
  sse(0xC2, "cmpps   #Vx , #Wx , #Ib ", "cmppd   #Vx , #Wx , #Ib ", "cmpss   #Vx , #Wd , #Ib ",
      "cmpsd   #Vx , #Wq , #Ib ");
  sse(0xC4, "pinsrw  #Pq , #Ed , #Ib ", "pinsrw  #Vx , #Ed , #Ib ", "", "");
  sse(0xC5, "pextrw  #Gd , #Qq , #Ib ", "pextrw  #Gd , #Wx , #Ib ", "", "");
  sse(0xC6, "shufps  #Vx , #Wx , #Ib ", "shufpd  #Vx , #Wx , #Ib ", "", "");
  sse(0xD0, "", "addsubpd #Vx , #Wx ", "", "addsubps #Vx , #Wx ");
  sse(0xD6, "", "movq    #Wq , #Vx ", "", "");
  sse(0xE6, "", "cvttpd2dq #Vx , #Wx ", "cvtdq2pd #Vx , #Wq ", "cvtpd2dq #Vx , #Wx ");
  sse(0xE7, "movntq  #Mq , #Pq ", "movntdq #Mx , #Vx ", "", "");
  sse(0xF0, "", "", "", "lddqu   #Vx , #Mx ");
  // Every opcode that mmxArithmetic yields gets a 0x66 xmm form with the same name; its mm form is
  // not touched here.
  for (const auto& [opcode, name] : mmxArithmetic()) {
    p[opcode][1] = padMnemonic(name) + "#Vx , #Wx ";
  }
  // These opcodes get both forms here: the mm form in twoByte and the xmm form in prefixedTwoByte
  // column 1.
  for (const auto& [opcode, name] : kLaterMmx) {
    t.twoByte[opcode] = padMnemonic(name) + "#Pq , #Qq ";
    p[opcode][1] = padMnemonic(name) + "#Vx , #Wx ";
  }
  // This must come after the kLaterMmx loop, which wrote #Pq/#Vx destinations for 0xD7; pmovmskb
  // writes a general register, so both forms are overwritten.
  t.twoByte[0xD7] = "pmovmskb #Gd , #Qq ";
  p[0xD7][1] = "pmovmskb #Gd , #Wx ";
}

// Fills map0F38 and map0F3A with the same form columns as prefixedTwoByte: 0 for no prefix, 1 for
// 0x66, 3 for 0xF2.
void fillThreeByteMaps(X86TemplateTables& t) {
  // 0x0F 0x38: the SSSE3 operations exist for mm (no prefix) and xmm (0x66).
  constexpr std::pair<std::uint8_t, const char*> kSsse3[] = {
      {0x00, "pshufb"},    {0x01, "phaddw"}, {0x02, "phaddd"}, {0x03, "phaddsw"},
      {0x04, "pmaddubsw"}, {0x05, "phsubw"}, {0x06, "phsubd"}, {0x07, "phsubsw"},
      {0x08, "psignb"},    {0x09, "psignw"}, {0x0A, "psignd"}, {0x0B, "pmulhrsw"},
      {0x1C, "pabsb"},     {0x1D, "pabsw"},  {0x1E, "pabsd"}};
  // Each SSSE3 opcode gets both widths: the mm form in column 0 and the xmm form in column 1.
  for (const auto& [opcode, name] : kSsse3) {
    t.map0F38[opcode][0] = padMnemonic(name) + "#Pq , #Qq ";
    t.map0F38[opcode][1] = padMnemonic(name) + "#Vx , #Wx ";
  }
  constexpr std::pair<std::uint8_t, const char*> kSse4[] = {
      {0x10, "pblendvb #Vx , #Wx , xmm0"}, {0x14, "blendvps #Vx , #Wx , xmm0"},
      {0x15, "blendvpd #Vx , #Wx , xmm0"}, {0x17, "ptest   #Vx , #Wx "},
      {0x20, "pmovsxbw #Vx , #Wq "},       {0x21, "pmovsxbd #Vx , #Wd "},
      {0x22, "pmovsxbq #Vx , #Ww "},       {0x23, "pmovsxwd #Vx , #Wq "},
      {0x24, "pmovsxwq #Vx , #Wd "},       {0x25, "pmovsxdq #Vx , #Wq "},
      {0x28, "pmuldq  #Vx , #Wx "},        {0x29, "pcmpeqq #Vx , #Wx "},
      {0x2A, "movntdqa #Vx , #Mx "},       {0x2B, "packusdw #Vx , #Wx "},
      {0x30, "pmovzxbw #Vx , #Wq "},       {0x31, "pmovzxbd #Vx , #Wd "},
      {0x32, "pmovzxbq #Vx , #Ww "},       {0x33, "pmovzxwd #Vx , #Wq "},
      {0x34, "pmovzxwq #Vx , #Wd "},       {0x35, "pmovzxdq #Vx , #Wq "},
      {0x37, "pcmpgtq #Vx , #Wx "},        {0x38, "pminsb  #Vx , #Wx "},
      {0x39, "pminsd  #Vx , #Wx "},        {0x3A, "pminuw  #Vx , #Wx "},
      {0x3B, "pminud  #Vx , #Wx "},        {0x3C, "pmaxsb  #Vx , #Wx "},
      {0x3D, "pmaxsd  #Vx , #Wx "},        {0x3E, "pmaxuw  #Vx , #Wx "},
      {0x3F, "pmaxud  #Vx , #Wx "},        {0x40, "pmulld  #Vx , #Wx "},
      {0x41, "phminposuw #Vx , #Wx "},     {0xDB, "aesimc  #Vx , #Wx "},
      {0xDC, "aesenc  #Vx , #Wx "},        {0xDD, "aesenclast #Vx , #Wx "},
      {0xDE, "aesdec  #Vx , #Wx "},        {0xDF, "aesdeclast #Vx , #Wx "}};
  for (const auto& [opcode, text] : kSse4) {
    // The SSE4 and AES entries exist only with the 0x66 prefix, so only column 1 is written.
    t.map0F38[opcode][1] = text;
  }
  t.map0F38[0xF0][0] = "movbe   #Gv , #Mv ";
  t.map0F38[0xF1][0] = "movbe   #Mv , #Gv ";
  // crc32 shares opcodes 0xF0 and 0xF1 with movbe and is told apart only by the 0xF2 prefix
  // (column 3).
  t.map0F38[0xF0][3] = "crc32   #Gy , #Eb ";
  t.map0F38[0xF1][3] = "crc32   #Gy , #Ev ";

  // 0x0F 0x3A: every opcode takes an immediate byte.
  t.map0F3A[0x0F][0] = "palignr #Pq , #Qq , #Ib ";
  constexpr std::pair<std::uint8_t, const char*> kImm[] = {
      {0x08, "roundps #Vx , #Wx , #Ib "},   {0x09, "roundpd #Vx , #Wx , #Ib "},
      {0x0A, "roundss #Vx , #Wd , #Ib "},   {0x0B, "roundsd #Vx , #Wq , #Ib "},
      {0x0C, "blendps #Vx , #Wx , #Ib "},   {0x0D, "blendpd #Vx , #Wx , #Ib "},
      {0x0E, "pblendw #Vx , #Wx , #Ib "},   {0x0F, "palignr #Vx , #Wx , #Ib "},
      {0x14, "pextrb  #Ed , #Vx , #Ib "},   {0x15, "pextrw  #Ed , #Vx , #Ib "},
      {0x16, "@z3#Ey , #Vx , #Ib "},        {0x17, "extractps #Ed , #Vx , #Ib "},
      {0x20, "pinsrb  #Vx , #Ed , #Ib "},   {0x21, "insertps #Vx , #Wd , #Ib "},
      {0x22, "@z4#Vx , #Ey , #Ib "},        {0x40, "dpps    #Vx , #Wx , #Ib "},
      {0x41, "dppd    #Vx , #Wx , #Ib "},   {0x42, "mpsadbw #Vx , #Wx , #Ib "},
      {0x44, "pclmulqdq #Vx , #Wx , #Ib "}, {0x60, "pcmpestrm #Vx , #Wx , #Ib "},
      {0x61, "pcmpestri #Vx , #Wx , #Ib "}, {0x62, "pcmpistrm #Vx , #Wx , #Ib "},
      {0x63, "pcmpistri #Vx , #Wx , #Ib "}, {0xDF, "aeskeygenassist #Vx , #Wx , #Ib "}};
  // 0x0F appears both here, in column 1, and above, in column 0, so palignr keeps its mm and xmm
  // forms.
  for (const auto& [opcode, text] : kImm) {
    t.map0F3A[opcode][1] = text;
  }
}

// Edits operand groups, mnemonic groups and x87 escapes. Each array of eight is indexed by the
// ModRM reg field.
void adaptGroupsAndX87(X86TemplateTables& t) {
  for (std::string& operands : t.operandGroups[1]) {
    replaceAll(operands, "#Iv ", "#Iz ");
  }
  // One operand list for each reg value 0..7. Reg 7 has an empty list.
  t.operandGroups[3] = {"#Ev ", "#Ev ", "#Er ", "#Ep ", "#Er ", "#Ep ", "#Er ", ""};
  t.groups['j' - 'a'][1] = "@z5";
  // Reg values 0..3 are the prefetch hints. Values 4..7 get the "%c" entry.
  t.groups['l' - 'a'] = {padMnemonic("prefetchnta"),
                         padMnemonic("prefetcht0"),
                         padMnemonic("prefetcht1"),
                         padMnemonic("prefetcht2"),
                         "%c",
                         "%c",
                         "%c",
                         "%c"};
  t.groups['m' - 'a'] = {"%c", "%c", padMnemonic("psrlq"), padMnemonic("psrldq"),
                         "%c", "%c", padMnemonic("psllq"), padMnemonic("pslldq")};
  // fisttp sits at reg 1 of escapes 0xDB, 0xDD and 0xDF, with 32-, 64- and 16-bit memory operands.
  t.x87[3][1] = "fisttp  #Md ";
  t.x87[5][1] = "fisttp  #Mq ";
  t.x87[7][1] = "fisttp  #Mw ";
  // Runs after the fisttp assignments, so only slots still holding exactly "%c" are extended.
  for (auto& escape : t.x87) {
    // Undefined memory forms still consume their operand, so that lengths stay right.
    for (int r = 0; r < 8; ++r) {
      if (escape[r] == "%c") {
        escape[r] = "%c#M  ";
      }
    }
  }
}

}  // namespace

// Gives the ModRM presence and immediate size of a two-byte opcode, for use when its template is
// empty. The listed no-ModRM cases leave immediateBytes at its default, and the one-byte-immediate
// cases leave hasModRM at its default.
X86OpcodeLayout twoByteOpcodeLayout(std::uint8_t opcode) {
  X86OpcodeLayout layout;
  switch (opcode) {
    case 0x04:
    case 0x05:
    case 0x06:
    case 0x07:
    case 0x08:
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0E:
    case 0x30:
    case 0x31:
    case 0x32:
    case 0x33:
    case 0x34:
    case 0x35:
    case 0x36:
    case 0x37:
    case 0x77:
    case 0xA0:
    case 0xA1:
    case 0xA2:
    case 0xA8:
    case 0xA9:
    case 0xAA:
      layout.hasModRM = false;
      break;
    case 0x0F:
    case 0x3A:
    case 0x70:
    case 0x71:
    case 0x72:
    case 0x73:
    case 0xA4:
    case 0xAC:
    case 0xBA:
    case 0xC2:
    case 0xC4:
    case 0xC5:
    case 0xC6:
      layout.immediateBytes = 1;
      break;
    default:
      // Every opcode not listed has a ModRM byte except jcc (0x80..0x8F) and bswap (0xC8..0xCF).
      // For example, 0x84 gives no ModRM and 4 bytes, 0xCA gives no ModRM and 0 bytes, and 0xAF
      // gives a ModRM and 0 bytes.
      layout.hasModRM = !(opcode >= 0x80 && opcode <= 0x8F) && !(opcode >= 0xC8 && opcode <= 0xCF);
      layout.immediateBytes = opcode >= 0x80 && opcode <= 0x8F ? 4 : 0;
      break;
  }
  return layout;
}

// Builds the tables once, on first call, in a function-local static. C++ initializes it once even
// under concurrent first calls. The result is a copy of the 32-bit tables with each pass applied,
// in order, to the output of the one before.
const X86TemplateTables& x86Templates64() {
  static const X86TemplateTables kTables = [] {
    X86TemplateTables t = x86Templates32();
    adaptOneByte(t.oneByte);
    adaptTwoByte(t.twoByte);
    fillPrefixed(t);
    fillThreeByteMaps(t);
    adaptGroupsAndX87(t);
    // Each row holds one mnemonic per operand size, in the order 16, 32 and 64 bits, as
    // cbw/cwde/cdqe shows. Where the 16- and 32-bit names match, they are repeated.
    t.sizedMnemonics = {{{"cbw", "cwde", "cdqe"},
                         {"cwd", "cdq", "cqo"},
                         {"movd", "movd", "movq"},
                         {"pextrd", "pextrd", "pextrq"},
                         {"pinsrd", "pinsrd", "pinsrq"},
                         {"cmpxchg8b", "cmpxchg8b", "cmpxchg16b"}}};
    for (auto& forms : t.sizedMnemonics) {
      for (std::string& name : forms) {
        name = padMnemonic(name);
      }
    }
    // cbw and cwd stand alone: no operands follow their padding.
    for (int n = 0; n < 2; ++n) {
      for (std::string& name : t.sizedMnemonics[n]) {
        // This strips the padding that padMnemonic added, so "cbw" followed by spaces becomes
        // "cbw". On an all-space name, find_last_not_of gives npos, npos + 1 wraps to 0, and the
        // whole string is erased.
        name.erase(name.find_last_not_of(' ') + 1);
      }
    }
    return t;
  }();
  return kTables;
}

}  // namespace zentralog
