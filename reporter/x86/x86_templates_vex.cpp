// The templates of VEX-encoded instructions in 64-bit code.
#include <string_view>
#include <utility>

#include "x86_template_text.h"
#include "x86_templates.h"

namespace zentralog {

namespace {

// Form indexes: the implied prefix, plus kW1 for the forms with VEX.W set.
constexpr int kNone = 0;
// Form indexes 0..3 are the implied prefixes with VEX.W clear. Adding kW1 gives the W1 slot, so a
// form index runs from 0 to 7; for example, k66 + kW1 is 5.
constexpr int k66 = 1;
constexpr int kF3 = 2;
constexpr int kF2 = 3;
constexpr int kW1 = 4;

// Operand lists that many instructions share.
constexpr std::string_view kNds = "#Vx , #Bx , #Wx ";  // dest, VEX.vvvv source, r/m source
constexpr std::string_view kNdsImm = "#Vx , #Bx , #Wx , #Ib ";
constexpr std::string_view kLoad = "#Vx , #Wx ";
constexpr std::string_view kLoadImm = "#Vx , #Wx , #Ib ";
constexpr std::string_view kStore = "#Wx , #Vx ";
// The scalar lists keep the three-operand shape but narrow only the r/m source, to a dword or a
// qword.
constexpr std::string_view kScalarSingle = "#Vo , #Bo , #Wd ";
constexpr std::string_view kScalarDouble = "#Vo , #Bo , #Wq ";

// Writes templates into an X86VexTables that it holds by reference, so the tables must outlive the
// filler. Every write overwrites its slot, so when two calls name the same map, opcode and form,
// the later call wins.
class VexFiller {
 public:
  explicit VexFiller(X86VexTables& tables) : t_(tables) {}

  // map: 1 for 0x0F, 2 for 0x0F 0x38, 3 for 0x0F 0x3A.
  void set(int map, int opcode, int form, std::string_view mnemonic, std::string_view operands) {
    // map - 1 turns the map numbers 1..3 into indexes 0..2; no other map number is valid. The
    // mnemonic is padded and the operand list is appended unchanged.
    t_.maps[map - 1][opcode][form] = padMnemonic(mnemonic) + std::string(operands);
  }
  void raw(int map, int opcode, int form, std::string_view tpl) {
    // Stores the text as given, without padding, for directive templates that start with "@".
    t_.maps[map - 1][opcode][form] = tpl;
  }
  // Packed single and double (no prefix, 0x66), then scalar single and double (0xF3, 0xF2).
  void arithmetic(int opcode, std::string_view stem) {
    // The stem is copied into a std::string so that the suffixes can be appended with +. For
    // example, "vadd" yields vaddps, vaddpd, vaddss and vaddsd.
    const std::string s(stem);
    set(1, opcode, kNone, s + "ps", kNds);
    set(1, opcode, k66, s + "pd", kNds);
    set(1, opcode, kF3, s + "ss", kScalarSingle);
    set(1, opcode, kF2, s + "sd", kScalarDouble);
  }
  // An instruction whose VEX.W picks the element size: W0 names `w0`, W1 names `w1`.
  void byWidth(int map, int opcode, int prefix, std::string_view w0, std::string_view w1,
               std::string_view operands) {
    set(map, opcode, prefix, w0, operands);
    set(map, opcode, prefix + kW1, w1, operands);
  }

 private:
  X86VexTables& t_;
};

// Fills map 1 (0x0F). It also takes the tables directly, because the shift-count loop near the end
// edits entries that the filler has already written.
void fillMap0F(VexFiller& f, X86VexTables& t) {
  f.set(1, 0x10, kNone, "vmovups", kLoad);
  f.set(1, 0x10, k66, "vmovupd", kLoad);
  f.raw(1, 0x10, kF3, "@k0");
  f.raw(1, 0x10, kF2, "@k1");
  f.set(1, 0x11, kNone, "vmovups", kStore);
  f.set(1, 0x11, k66, "vmovupd", kStore);
  f.raw(1, 0x11, kF3, "@k2");
  f.raw(1, 0x11, kF2, "@k3");
  f.raw(1, 0x12, kNone, "@k4");
  f.set(1, 0x12, k66, "vmovlpd", "#Vo , #Bo , #Mq ");
  f.set(1, 0x12, kF3, "vmovsldup", kLoad);
  f.set(1, 0x12, kF2, "vmovddup", "#Vx , #Wg ");
  f.set(1, 0x13, kNone, "vmovlps", "#Mq , #Vo ");
  f.set(1, 0x13, k66, "vmovlpd", "#Mq , #Vo ");
  f.set(1, 0x14, kNone, "vunpcklps", kNds);
  f.set(1, 0x14, k66, "vunpcklpd", kNds);
  f.set(1, 0x15, kNone, "vunpckhps", kNds);
  f.set(1, 0x15, k66, "vunpckhpd", kNds);
  f.raw(1, 0x16, kNone, "@k5");
  f.set(1, 0x16, k66, "vmovhpd", "#Vo , #Bo , #Mq ");
  f.set(1, 0x16, kF3, "vmovshdup", kLoad);
  f.set(1, 0x17, kNone, "vmovhps", "#Mq , #Vo ");
  f.set(1, 0x17, k66, "vmovhpd", "#Mq , #Vo ");
  f.set(1, 0x28, kNone, "vmovaps", kLoad);
  f.set(1, 0x28, k66, "vmovapd", kLoad);
  f.set(1, 0x29, kNone, "vmovaps", kStore);
  f.set(1, 0x29, k66, "vmovapd", kStore);
  f.set(1, 0x2A, kF3, "vcvtsi2ss", "#Vo , #Bo , #Ey ");
  f.set(1, 0x2A, kF2, "vcvtsi2sd", "#Vo , #Bo , #Ey ");
  f.set(1, 0x2B, kNone, "vmovntps", "#Mx , #Vx ");
  f.set(1, 0x2B, k66, "vmovntpd", "#Mx , #Vx ");
  f.set(1, 0x2C, kF3, "vcvttss2si", "#Gy , #Wd ");
  f.set(1, 0x2C, kF2, "vcvttsd2si", "#Gy , #Wq ");
  f.set(1, 0x2D, kF3, "vcvtss2si", "#Gy , #Wd ");
  f.set(1, 0x2D, kF2, "vcvtsd2si", "#Gy , #Wq ");
  f.set(1, 0x2E, kNone, "vucomiss", "#Vo , #Wd ");
  f.set(1, 0x2E, k66, "vucomisd", "#Vo , #Wq ");
  f.set(1, 0x2F, kNone, "vcomiss", "#Vo , #Wd ");
  f.set(1, 0x2F, k66, "vcomisd", "#Vo , #Wq ");
  f.set(1, 0x50, kNone, "vmovmskps", "#Gd , #Wx ");
  f.set(1, 0x50, k66, "vmovmskpd", "#Gd , #Wx ");
  f.set(1, 0x51, kNone, "vsqrtps", kLoad);
  f.set(1, 0x51, k66, "vsqrtpd", kLoad);
  f.set(1, 0x51, kF3, "vsqrtss", kScalarSingle);
  f.set(1, 0x51, kF2, "vsqrtsd", kScalarDouble);
  f.set(1, 0x52, kNone, "vrsqrtps", kLoad);
  f.set(1, 0x52, kF3, "vrsqrtss", kScalarSingle);
  f.set(1, 0x53, kNone, "vrcpps", kLoad);
  f.set(1, 0x53, kF3, "vrcpss", kScalarSingle);
  constexpr std::pair<int, const char*> kLogic[] = {
      {0x54, "vand"}, {0x55, "vandn"}, {0x56, "vor"}, {0x57, "vxor"}};
  // The logic operations exist only in packed form, so no 0xF3 or 0xF2 slot is written.
  for (const auto& [opcode, stem] : kLogic) {
    f.set(1, opcode, kNone, std::string(stem) + "ps", kNds);
    f.set(1, opcode, k66, std::string(stem) + "pd", kNds);
  }
  constexpr std::pair<int, const char*> kArithmetic[] = {{0x58, "vadd"}, {0x59, "vmul"},
                                                         {0x5C, "vsub"}, {0x5D, "vmin"},
                                                         {0x5E, "vdiv"}, {0x5F, "vmax"}};
  for (const auto& [opcode, stem] : kArithmetic) {
    f.arithmetic(opcode, stem);
  }
  f.set(1, 0x5A, kNone, "vcvtps2pd", "#Vx , #Wh ");
  f.set(1, 0x5A, k66, "vcvtpd2ps", "#Vo , #Wx ");
  f.set(1, 0x5A, kF3, "vcvtss2sd", kScalarSingle);
  f.set(1, 0x5A, kF2, "vcvtsd2ss", kScalarDouble);
  f.set(1, 0x5B, kNone, "vcvtdq2ps", kLoad);
  f.set(1, 0x5B, k66, "vcvtps2dq", kLoad);
  f.set(1, 0x5B, kF3, "vcvttps2dq", kLoad);
  constexpr const char* kUnpack[14] = {"vpunpcklbw",  "vpunpcklwd", "vpunpckldq", "vpacksswb",
                                       "vpcmpgtb",    "vpcmpgtw",   "vpcmpgtd",   "vpackuswb",
                                       "vpunpckhbw",  "vpunpckhwd", "vpunpckhdq", "vpackssdw",
                                       "vpunpcklqdq", "vpunpckhqdq"};
  // Fourteen names cover 0x60..0x6D, which includes the two quadword unpacks at 0x6C and 0x6D;
  // every one takes the VEX.vvvv source.
  for (int n = 0; n < 14; ++n) {
    f.set(1, 0x60 + n, k66, kUnpack[n], kNds);
  }
  f.byWidth(1, 0x6E, k66, "vmovd", "vmovq", "#Vo , #Ey ");
  f.set(1, 0x6F, k66, "vmovdqa", kLoad);
  f.set(1, 0x6F, kF3, "vmovdqu", kLoad);
  f.set(1, 0x70, k66, "vpshufd", kLoadImm);
  f.set(1, 0x70, kF3, "vpshufhw", kLoadImm);
  f.set(1, 0x70, kF2, "vpshuflw", kLoadImm);
  f.raw(1, 0x71, k66, "@ga#Bx , #Wx , #Ib ");
  f.raw(1, 0x72, k66, "@gb#Bx , #Wx , #Ib ");
  f.raw(1, 0x73, k66, "@gc#Bx , #Wx , #Ib ");
  f.raw(1, 0x77, kNone, "@l0");
  f.set(1, 0x7C, k66, "vhaddpd", kNds);
  f.set(1, 0x7C, kF2, "vhaddps", kNds);
  f.set(1, 0x7D, k66, "vhsubpd", kNds);
  f.set(1, 0x7D, kF2, "vhsubps", kNds);
  f.byWidth(1, 0x7E, k66, "vmovd", "vmovq", "#Ey , #Vo ");
  f.set(1, 0x7E, kF3, "vmovq", "#Vo , #Wq ");
  f.set(1, 0x7F, k66, "vmovdqa", kStore);
  f.set(1, 0x7F, kF3, "vmovdqu", kStore);
  f.raw(1, 0xAE, kNone, "@ge#Md ");
  f.set(1, 0xC2, kNone, "vcmpps", kNdsImm);
  f.set(1, 0xC2, k66, "vcmppd", kNdsImm);
  f.set(1, 0xC2, kF3, "vcmpss", "#Vo , #Bo , #Wd , #Ib ");
  f.set(1, 0xC2, kF2, "vcmpsd", "#Vo , #Bo , #Wq , #Ib ");
  f.set(1, 0xC4, k66, "vpinsrw", "#Vo , #Bo , #Ed , #Ib ");
  f.set(1, 0xC5, k66, "vpextrw", "#Gd , #Wo , #Ib ");
  f.set(1, 0xC6, kNone, "vshufps", kNdsImm);
  f.set(1, 0xC6, k66, "vshufpd", kNdsImm);
  f.set(1, 0xD0, k66, "vaddsubpd", kNds);
  f.set(1, 0xD0, kF2, "vaddsubps", kNds);
  // The integer operations of the MMX and SSE2 opcodes, as three-operand forms.
  for (const auto& [opcode, name] : mmxArithmetic()) {
    f.set(1, opcode, k66, std::string("v") + name, kNds);
  }
  constexpr std::pair<int, const char*> kLater[] = {
      {0xD4, "vpaddq"},   {0xDA, "vpminub"},  {0xDE, "vpmaxub"}, {0xE0, "vpavgb"},
      {0xE3, "vpavgw"},   {0xE4, "vpmulhuw"}, {0xEA, "vpminsw"}, {0xEE, "vpmaxsw"},
      {0xF4, "vpmuludq"}, {0xF6, "vpsadbw"},  {0xFB, "vpsubq"}};
  for (const auto& [opcode, name] : kLater) {
    f.set(1, opcode, k66, name, kNds);
  }
  // Shifts by a count in an xmm register or 128-bit memory, whatever the vector length.
  for (const int opcode : {0xD1, 0xD2, 0xD3, 0xE1, 0xE2, 0xF1, 0xF2, 0xF3}) {
    std::string& form = t.maps[0][opcode][k66];
    form.replace(form.size() - 4, 4, "#Wo ");
  }
  f.set(1, 0xD6, k66, "vmovq", "#Wq , #Vo ");
  f.set(1, 0xD7, k66, "vpmovmskb", "#Gd , #Wx ");
  f.set(1, 0xE6, k66, "vcvttpd2dq", "#Vo , #Wx ");
  f.set(1, 0xE6, kF3, "vcvtdq2pd", "#Vx , #Wh ");
  f.set(1, 0xE6, kF2, "vcvtpd2dq", "#Vo , #Wx ");
  f.set(1, 0xE7, k66, "vmovntdq", "#Mx , #Vx ");
  f.set(1, 0xF0, kF2, "vlddqu", "#Vx , #Mx ");
  // vmaskmovdqu exists only at 128 bits, hence the "o" operands instead of "x".
  f.set(1, 0xF7, k66, "vmaskmovdqu", "#Vo , #Wo ");
}

// The mask-register operations: the suffix b, w, d or q comes from the prefix and VEX.W.
void fillMaskOperations(VexFiller& f) {
  // Writes up to four forms from one stem. For example, "kand" gives kandw in form 0, kandq in
  // form 4 (kNone + kW1), kandb in form 1 and kandd in form 5. With hasByte false, the b form is
  // skipped; every call in this function passes true.
  const auto sized = [&f](int map, int opcode, std::string_view stem, std::string_view operands,
                          bool hasByte) {
    const std::string s(stem);
    f.set(map, opcode, kNone, s + "w", operands);
    f.set(map, opcode, kNone + kW1, s + "q", operands);
    if (hasByte) {
      f.set(map, opcode, k66, s + "b", operands);
    }
    f.set(map, opcode, k66 + kW1, s + "d", operands);
  };
  constexpr std::pair<int, const char*> kLogic[] = {{0x41, "kand"}, {0x42, "kandn"},
                                                    {0x45, "kor"},  {0x46, "kxnor"},
                                                    {0x47, "kxor"}, {0x4A, "kadd"}};
  for (const auto& [opcode, stem] : kLogic) {
    sized(1, opcode, stem, "#Kk , #Bk , #Nk ", true);
  }
  sized(1, 0x44, "knot", "#Kk , #Nk ", true);
  // The kunpck operations have only three forms, and form 5 stays unwritten.
  f.set(1, 0x4B, kNone, "kunpckwd", "#Kk , #Bk , #Nk ");
  f.set(1, 0x4B, kNone + kW1, "kunpckdq", "#Kk , #Bk , #Nk ");
  f.set(1, 0x4B, k66, "kunpckbw", "#Kk , #Bk , #Nk ");
  f.set(1, 0x90, kNone, "kmovw", "#Kk , #Nw ");
  f.set(1, 0x90, kNone + kW1, "kmovq", "#Kk , #Nq ");
  f.set(1, 0x90, k66, "kmovb", "#Kk , #Nb ");
  f.set(1, 0x90, k66 + kW1, "kmovd", "#Kk , #Nd ");
  f.set(1, 0x91, kNone, "kmovw", "#Nw , #Kk ");
  f.set(1, 0x91, kNone + kW1, "kmovq", "#Nq , #Kk ");
  f.set(1, 0x91, k66, "kmovb", "#Nb , #Kk ");
  f.set(1, 0x91, k66 + kW1, "kmovd", "#Nd , #Kk ");
  // The moves between mask and general registers use 0xF2 rather than 0x66 for the d and q forms,
  // and only the q form takes a 64-bit #Eq/#Gq register.
  f.set(1, 0x92, kNone, "kmovw", "#Kk , #Ed ");
  f.set(1, 0x92, k66, "kmovb", "#Kk , #Ed ");
  f.set(1, 0x92, kF2, "kmovd", "#Kk , #Ed ");
  f.set(1, 0x92, kF2 + kW1, "kmovq", "#Kk , #Eq ");
  f.set(1, 0x93, kNone, "kmovw", "#Gd , #Nk ");
  f.set(1, 0x93, k66, "kmovb", "#Gd , #Nk ");
  f.set(1, 0x93, kF2, "kmovd", "#Gd , #Nk ");
  f.set(1, 0x93, kF2 + kW1, "kmovq", "#Gq , #Nk ");
  sized(1, 0x98, "kortest", "#Kk , #Nk ", true);
  sized(1, 0x99, "ktest", "#Kk , #Nk ", true);
  // For the map 3 shifts, the opcode pair picks b/w versus d/q, and VEX.W picks between the two
  // names of each pair.
  f.byWidth(3, 0x30, k66, "kshiftrb", "kshiftrw", "#Kk , #Nk , #Ib ");
  f.byWidth(3, 0x31, k66, "kshiftrd", "kshiftrq", "#Kk , #Nk , #Ib ");
  f.byWidth(3, 0x32, k66, "kshiftlb", "kshiftlw", "#Kk , #Nk , #Ib ");
  f.byWidth(3, 0x33, k66, "kshiftld", "kshiftlq", "#Kk , #Nk , #Ib ");
}

// Fills map 2 (0x0F 0x38). Almost every entry is in the 0x66 slot; the BMI entries at the end use
// the other prefixes.
void fillMap0F38(VexFiller& f) {
  constexpr std::pair<int, const char*> kNdsOps[] = {
      {0x00, "vpshufb"},    {0x01, "vphaddw"},    {0x02, "vphaddd"}, {0x03, "vphaddsw"},
      {0x04, "vpmaddubsw"}, {0x05, "vphsubw"},    {0x06, "vphsubd"}, {0x07, "vphsubsw"},
      {0x08, "vpsignb"},    {0x09, "vpsignw"},    {0x0A, "vpsignd"}, {0x0B, "vpmulhrsw"},
      {0x0C, "vpermilps"},  {0x0D, "vpermilpd"},  {0x16, "vpermps"}, {0x28, "vpmuldq"},
      {0x29, "vpcmpeqq"},   {0x2B, "vpackusdw"},  {0x36, "vpermd"},  {0x37, "vpcmpgtq"},
      {0x38, "vpminsb"},    {0x39, "vpminsd"},    {0x3A, "vpminuw"}, {0x3B, "vpminud"},
      {0x3C, "vpmaxsb"},    {0x3D, "vpmaxsd"},    {0x3E, "vpmaxuw"}, {0x3F, "vpmaxud"},
      {0x40, "vpmulld"},    {0x46, "vpsravd"},    {0xDC, "vaesenc"}, {0xDD, "vaesenclast"},
      {0xDE, "vaesdec"},    {0xDF, "vaesdeclast"}};
  for (const auto& [opcode, name] : kNdsOps) {
    f.set(2, opcode, k66, name, kNds);
  }
  constexpr std::pair<int, const char*> kLoads[] = {{0x0E, "vtestps"}, {0x0F, "vtestpd"},
                                                    {0x17, "vptest"},  {0x1C, "vpabsb"},
                                                    {0x1D, "vpabsw"},  {0x1E, "vpabsd"}};
  for (const auto& [opcode, name] : kLoads) {
    f.set(2, opcode, k66, name, kLoad);
  }
  f.set(2, 0x13, k66, "vcvtph2ps", "#Vx , #Wh ");
  f.set(2, 0x18, k66, "vbroadcastss", "#Vx , #Wd ");
  f.set(2, 0x19, k66, "vbroadcastsd", "#Vx , #Wq ");
  f.set(2, 0x1A, k66, "vbroadcastf128", "#Vx , #Mo ");
  // Sign and zero extension: the source is a half, a quarter or an eighth of the result.
  struct Extension {
    // offset is added to 0x20 for the sign-extending opcode and to 0x30 for the zero-extending
    // one.
    int offset;
    const char* sizes;
    std::string_view operands;
  };
  constexpr Extension kExtensions[] = {{0, "bw", "#Vx , #Wh "}, {1, "bd", "#Vx , #Wu "},
                                       {2, "bq", "#Vx , #We "}, {3, "wd", "#Vx , #Wh "},
                                       {4, "wq", "#Vx , #Wu "}, {5, "dq", "#Vx , #Wh "}};
  // For example, {1, "bd", "#Vx , #Wu "} writes vpmovsxbd at 0x21 and vpmovzxbd at 0x31. Both read
  // a quarter-length source, because a dword is four bytes.
  for (const Extension& e : kExtensions) {
    f.set(2, 0x20 + e.offset, k66, std::string("vpmovsx") + e.sizes, e.operands);
    f.set(2, 0x30 + e.offset, k66, std::string("vpmovzx") + e.sizes, e.operands);
  }
  f.set(2, 0x2A, k66, "vmovntdqa", "#Vx , #Mx ");
  f.set(2, 0x2C, k66, "vmaskmovps", "#Vx , #Bx , #Mx ");
  f.set(2, 0x2D, k66, "vmaskmovpd", "#Vx , #Bx , #Mx ");
  f.set(2, 0x2E, k66, "vmaskmovps", "#Mx , #Bx , #Vx ");
  f.set(2, 0x2F, k66, "vmaskmovpd", "#Mx , #Bx , #Vx ");
  f.set(2, 0x41, k66, "vphminposuw", "#Vo , #Wo ");
  f.byWidth(2, 0x45, k66, "vpsrlvd", "vpsrlvq", kNds);
  f.byWidth(2, 0x47, k66, "vpsllvd", "vpsllvq", kNds);
  f.set(2, 0x58, k66, "vpbroadcastd", "#Vx , #Wd ");
  f.set(2, 0x59, k66, "vpbroadcastq", "#Vx , #Wq ");
  f.set(2, 0x5A, k66, "vbroadcasti128", "#Vx , #Mo ");
  f.set(2, 0x78, k66, "vpbroadcastb", "#Vx , #Wb ");
  f.set(2, 0x79, k66, "vpbroadcastw", "#Vx , #Ww ");
  f.byWidth(2, 0x8C, k66, "vpmaskmovd", "vpmaskmovq", "#Vx , #Bx , #Mx ");
  f.byWidth(2, 0x8E, k66, "vpmaskmovd", "vpmaskmovq", "#Mx , #Bx , #Vx ");
  // Gathers: a dword index vector is as long as the result of dword elements and half as
  // long as that of qword elements; a qword index vector the other way round.
  f.set(2, 0x90, k66, "vpgatherdd", "#Vx , #Xd , #Bx ");
  f.set(2, 0x90, k66 + kW1, "vpgatherdq", "#Vx , #Xqo, #Bx ");
  f.set(2, 0x91, k66, "vpgatherqd", "#Vo , #Xd , #Bo ");
  f.set(2, 0x91, k66 + kW1, "vpgatherqq", "#Vx , #Xq , #Bx ");
  f.set(2, 0x92, k66, "vgatherdps", "#Vx , #Xd , #Bx ");
  f.set(2, 0x92, k66 + kW1, "vgatherdpd", "#Vx , #Xqo, #Bx ");
  f.set(2, 0x93, k66, "vgatherqps", "#Vo , #Xd , #Bo ");
  f.set(2, 0x93, k66 + kW1, "vgatherqpd", "#Vx , #Xq , #Bx ");
  // Fused multiply-add: 132, 213 and 231 name the operand order, W the element size.
  constexpr std::pair<int, const char*> kFused[] = {{0x06, "vfmaddsub"}, {0x07, "vfmsubadd"},
                                                    {0x08, "vfmadd"},    {0x0A, "vfmsub"},
                                                    {0x0C, "vfnmadd"},   {0x0E, "vfnmsub"}};
  constexpr std::pair<int, const char*> kOrders[] = {{0x90, "132"}, {0xA0, "213"}, {0xB0, "231"}};
  // The opcode is base + low. For example, base 0x90 with low 0x08 gives vfmadd132ps/pd at 0x98 by
  // VEX.W, and vfmadd132ss/sd at 0x99. The largest is 0xB0 + 0x0E + 1 = 0xBF.
  for (const auto& [base, order] : kOrders) {
    for (const auto& [low, stem] : kFused) {
      const std::string name = std::string(stem) + order;
      f.byWidth(2, base + low, k66, name + "ps", name + "pd", kNds);
      // The addsub and subadd forms (low 0x06 and 0x07) are packed only. Every other stem has its
      // scalar twin at the next opcode.
      if (low >= 0x08) {
        f.set(2, base + low + 1, k66, name + "ss", kScalarSingle);
        f.set(2, base + low + 1, k66 + kW1, name + "sd", kScalarDouble);
      }
    }
  }
  f.set(2, 0xDB, k66, "vaesimc", "#Vo , #Wo ");
  // BMI1 and BMI2 on general registers.
  f.set(2, 0xF2, kNone, "andn", "#Gy , #By , #Ey ");
  // The reg field picks blsr, blsmsk or blsi through VEX group 3, filled in fillGroupsAndChoices.
  f.raw(2, 0xF3, kNone, "@gd#By , #Ey ");
  // bzhi, bextr and the shifts put the VEX.vvvv register last, because it holds the index, control
  // or count rather than a data source.
  f.set(2, 0xF5, kNone, "bzhi", "#Gy , #Ey , #By ");
  f.set(2, 0xF5, kF3, "pext", "#Gy , #By , #Ey ");
  f.set(2, 0xF5, kF2, "pdep", "#Gy , #By , #Ey ");
  f.set(2, 0xF6, kF2, "mulx", "#Gy , #By , #Ey ");
  f.set(2, 0xF7, kNone, "bextr", "#Gy , #Ey , #By ");
  f.set(2, 0xF7, k66, "shlx", "#Gy , #Ey , #By ");
  f.set(2, 0xF7, kF3, "sarx", "#Gy , #Ey , #By ");
  f.set(2, 0xF7, kF2, "shrx", "#Gy , #Ey , #By ");
}

// Fills map 3 (0x0F 0x3A). Every entry here takes an immediate, either #Ib or the register operand
// #Lx/#Lo.
void fillMap0F3A(VexFiller& f) {
  // vpermq and vpermpd exist only with VEX.W set, so form 5 is written and form 1 is not.
  f.set(3, 0x00, k66 + kW1, "vpermq", kLoadImm);
  f.set(3, 0x01, k66 + kW1, "vpermpd", kLoadImm);
  f.set(3, 0x02, k66, "vpblendd", kNdsImm);
  f.set(3, 0x04, k66, "vpermilps", kLoadImm);
  f.set(3, 0x05, k66, "vpermilpd", kLoadImm);
  f.set(3, 0x06, k66, "vperm2f128", kNdsImm);
  f.set(3, 0x08, k66, "vroundps", kLoadImm);
  f.set(3, 0x09, k66, "vroundpd", kLoadImm);
  f.set(3, 0x0A, k66, "vroundss", "#Vo , #Bo , #Wd , #Ib ");
  f.set(3, 0x0B, k66, "vroundsd", "#Vo , #Bo , #Wq , #Ib ");
  f.set(3, 0x0C, k66, "vblendps", kNdsImm);
  f.set(3, 0x0D, k66, "vblendpd", kNdsImm);
  f.set(3, 0x0E, k66, "vpblendw", kNdsImm);
  f.set(3, 0x0F, k66, "vpalignr", kNdsImm);
  f.set(3, 0x14, k66, "vpextrb", "#Ed , #Vo , #Ib ");
  f.set(3, 0x15, k66, "vpextrw", "#Ed , #Vo , #Ib ");
  f.byWidth(3, 0x16, k66, "vpextrd", "vpextrq", "#Ey , #Vo , #Ib ");
  f.set(3, 0x17, k66, "vextractps", "#Ed , #Vo , #Ib ");
  f.set(3, 0x18, k66, "vinsertf128", "#Vx , #Bx , #Wo , #Ib ");
  f.set(3, 0x19, k66, "vextractf128", "#Wo , #Vx , #Ib ");
  f.set(3, 0x1D, k66, "vcvtps2ph", "#Wh , #Vx , #Ib ");
  f.set(3, 0x20, k66, "vpinsrb", "#Vo , #Bo , #Ed , #Ib ");
  f.set(3, 0x21, k66, "vinsertps", "#Vo , #Bo , #Wd , #Ib ");
  f.byWidth(3, 0x22, k66, "vpinsrd", "vpinsrq", "#Vo , #Bo , #Ey , #Ib ");
  f.set(3, 0x38, k66, "vinserti128", "#Vx , #Bx , #Wo , #Ib ");
  f.set(3, 0x39, k66, "vextracti128", "#Wo , #Vx , #Ib ");
  f.set(3, 0x40, k66, "vdpps", kNdsImm);
  f.set(3, 0x41, k66, "vdppd", kNdsImm);
  f.set(3, 0x42, k66, "vmpsadbw", kNdsImm);
  f.set(3, 0x44, k66, "vpclmulqdq", kNdsImm);
  f.set(3, 0x46, k66, "vperm2i128", kNdsImm);
  f.set(3, 0x4A, k66, "vblendvps", "#Vx , #Bx , #Wx , #Lx ");
  f.set(3, 0x4B, k66, "vblendvpd", "#Vx , #Bx , #Wx , #Lx ");
  f.set(3, 0x4C, k66, "vpblendvb", "#Vx , #Bx , #Wx , #Lx ");
  f.set(3, 0x60, k66, "vpcmpestrm", "#Vo , #Wo , #Ib ");
  f.set(3, 0x61, k66, "vpcmpestri", "#Vo , #Wo , #Ib ");
  f.set(3, 0x62, k66, "vpcmpistrm", "#Vo , #Wo , #Ib ");
  f.set(3, 0x63, k66, "vpcmpistri", "#Vo , #Wo , #Ib ");
  f.set(3, 0xDF, k66, "vaeskeygenassist", "#Vo , #Wo , #Ib ");
  f.set(3, 0xF0, kF2, "rorx", "#Gy , #Ey , #Ib ");
  // Four-operand multiply-add: with VEX.W clear the immediate's register is the last
  // source, with it set the r/m operand is ("@a" writes them in that order).
  constexpr std::pair<int, const char*> kFused4[] = {
      {0x5C, "vfmaddsubp"}, {0x5E, "vfmsubaddp"}, {0x68, "vfmaddp"},  {0x6A, "vfmadds"},
      {0x6C, "vfmsubp"},    {0x6E, "vfmsubs"},    {0x78, "vfnmaddp"}, {0x7A, "vfnmadds"},
      {0x7C, "vfnmsubp"},   {0x7E, "vfnmsubs"}};
  for (const auto& [opcode, stem] : kFused4) {
    // The stem's last letter tells scalar from packed. For example, "vfmadds" writes vfmaddss at
    // 0x6A and vfmaddsd at 0x6B, while "vfmaddp" writes vfmaddps at 0x68 and vfmaddpd at 0x69.
    const bool scalar = std::string_view(stem).back() == 's';
    const std::string single = std::string(stem) + "s";
    const std::string dual = std::string(stem) + "d";
    f.set(3, opcode, k66, single, scalar ? "#Vo , #Bo , #Wd , #Lo " : "#Vx , #Bx , #Wx , #Lx ");
    f.set(3, opcode, k66 + kW1, single, scalar ? "#Vo , #Bo , @ad" : "#Vx , #Bx , @ax");
    f.set(3, opcode + 1, k66, dual, scalar ? "#Vo , #Bo , #Wq , #Lo " : "#Vx , #Bx , #Wx , #Lx ");
    f.set(3, opcode + 1, k66 + kW1, dual, scalar ? "#Vo , #Bo , @aq" : "#Vx , #Bx , @ax");
  }
}

// Fills the five VEX reg-field groups, the pairs of templates chosen by the ModRM byte, and the
// pair chosen by vector length.
void fillGroupsAndChoices(X86VexTables& t) {
  const auto group = [&t](int index, std::array<const char*, 8> names) {
    for (int r = 0; r < 8; ++r) {
      // A null name marks a reg value with no instruction, and its slot gets "%c".
      t.groups[index][r] = names[r] ? padMnemonic(names[r]) : "%c";
    }
  };
  group(0, {nullptr, nullptr, "vpsrlw", nullptr, "vpsraw", nullptr, "vpsllw", nullptr});
  group(1, {nullptr, nullptr, "vpsrld", nullptr, "vpsrad", nullptr, "vpslld", nullptr});
  group(2, {nullptr, nullptr, "vpsrlq", "vpsrldq", nullptr, nullptr, "vpsllq", "vpslldq"});
  group(3, {nullptr, "blsr", "blsmsk", "blsi", nullptr, nullptr, nullptr, nullptr});
  group(4, {nullptr, nullptr, "vldmxcsr", "vstmxcsr", nullptr, nullptr, nullptr, nullptr});
  // In rows 4 and 5 the second template takes a #Mq memory operand and the first takes a register
  // #Wo. In every row the first template lists more operands than the second.
  t.byModrm = {
      {{padMnemonic("vmovss") + "#Vo , #Bo , #Wo ", padMnemonic("vmovss") + "#Vo , #Wd "},
       {padMnemonic("vmovsd") + "#Vo , #Bo , #Wo ", padMnemonic("vmovsd") + "#Vo , #Wq "},
       {padMnemonic("vmovss") + "#Wo , #Bo , #Vo ", padMnemonic("vmovss") + "#Wd , #Vo "},
       {padMnemonic("vmovsd") + "#Wo , #Bo , #Vo ", padMnemonic("vmovsd") + "#Wq , #Vo "},
       {padMnemonic("vmovhlps") + "#Vo , #Bo , #Wo ", padMnemonic("vmovlps") + "#Vo , #Bo , #Mq "},
       {padMnemonic("vmovlhps") + "#Vo , #Bo , #Wo ",
        padMnemonic("vmovhps") + "#Vo , #Bo , #Mq "}}};
  // vzeroupper comes first and vzeroall second, the order in which VEX.L clear and set select them
  // for opcode 0x77.
  t.byLength = {{{"vzeroupper", "vzeroall"}}};
}

}  // namespace

// Builds the VEX tables once, on first call, in a function-local static. Slots that no fill
// function writes keep the value they had in a default-constructed X86VexTables.
const X86VexTables& x86VexTemplates() {
  static const X86VexTables kTables = [] {
    X86VexTables t;
    VexFiller f(t);
    fillMap0F(f, t);
    fillMaskOperations(f);
    fillMap0F38(f);
    fillMap0F3A(f);
    fillGroupsAndChoices(t);
    return t;
  }();
  return kTables;
}

}  // namespace zentralog
