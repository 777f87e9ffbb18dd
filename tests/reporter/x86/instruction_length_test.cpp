// The length-only path of the decoder against its full decode: the same length and the same
// RIP-relative field at every byte offset of a real code section, so at instruction starts
// and in the middle of instructions alike.
#include <gtest/gtest.h>

#include "platform/elf_image.h"
#include "platform/mapped_file.h"
#include "reporter/x86/x86_decoder.h"

namespace {

using zentralog::TDisAsm;
using zentralog::X86Mode;

class InstructionLengthTest : public testing::TestWithParam<X86Mode> {};

TEST_P(InstructionLengthTest, AgreesWithTheFullDecodeAtEveryOffset) {
  constexpr const char* kSubject = "/lib/x86_64-linux-gnu/libc.so.6";
  platform::MappedFile file;
  platform::ElfImage image;
  if (!file.open(kSubject) || !image.parse(file.bytes())) {
    GTEST_SKIP() << kSubject << " is not on this machine";
  }
  const std::optional<platform::ElfSection> text = image.section(".text");
  ASSERT_TRUE(text.has_value());
  TDisAsm full(GetParam());
  TDisAsm measuring(GetParam());
  for (std::size_t offset = 0; offset < text->bytes.size(); ++offset) {
    const std::span<const std::uint8_t> code = text->bytes.subspan(offset);
    const std::size_t length = full.DisassembleOne(0, code).length;
    ASSERT_EQ(measuring.LengthOfOne(code), length)
        << "at offset " << offset << ": " << full.DisassembleOne(0, code).text;
    ASSERT_EQ(measuring.state().ripRelative, full.state().ripRelative) << "at offset " << offset;
    ASSERT_EQ(measuring.state().ripField, full.state().ripField) << "at offset " << offset;
    ASSERT_EQ(zentralog::InstructionLength(code, GetParam()), length) << "at offset " << offset;
  }
  TDisAsm empty(GetParam());
  EXPECT_EQ(empty.LengthOfOne({}), 0u);
}

INSTANTIATE_TEST_SUITE_P(Modes, InstructionLengthTest, testing::Values(X86Mode::k64, X86Mode::k32),
                         [](const testing::TestParamInfo<X86Mode>& info) {
                           return info.param == X86Mode::k64 ? "Mode64" : "Mode32";
                         });

}  // namespace
