// Lookups in embedded debug-data streams built byte by byte.
#include "reporter/debuginfo/embedded_debug_data.h"

#include <gtest/gtest.h>

#include <map>

#include "reporter/debuginfo/code_location.h"
#include "reporter/debuginfo/code_reader.h"
#include "reporter/support/base64.h"
#include "tests/reporter/debuginfo/debug_stream_builder.h"

namespace zentralog {
namespace {

// Unit start offsets in the built streams count from kCodeStart, 0x1000 above this handle. For
// example, unit offset 0x100 is probed at kCodeStart + 0x100.
constexpr std::uintptr_t kHandle = 0x400000;
constexpr std::uintptr_t kCodeStart = kHandle + 0x1000;

// Code bytes placed at chosen addresses; everything else is unreadable.
class TestCodeReader final : public CodeReader {
 public:
  // Stores the bytes at consecutive addresses. A later call overwrites bytes already placed at the
  // same addresses.
  void place(std::uintptr_t address, std::vector<std::uint8_t> bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      bytes_[address + i] = bytes[i];
    }
  }
  // Succeeds only if every requested byte was placed. One gap fails the whole read, so a procedure
  // start with no placed bytes counts as unreadable.
  bool readCode(std::uintptr_t address, std::span<std::uint8_t> out) const override {
    for (std::size_t i = 0; i < out.size(); ++i) {
      const auto it = bytes_.find(address + i);
      if (it == bytes_.end()) {
        return false;
      }
      out[i] = it->second;
    }
    return true;
  }

 private:
  std::map<std::uintptr_t, std::uint8_t> bytes_;
};

// Unit1: procedure TForm1.Create at line 10 / offset 0x100, ranges for lines 10, 11 and 16,
// then TForm1.Destroy at line 18 / offset 0x11C up to the unit's last byte 0x13F.
std::vector<std::uint8_t> formUnitStream(std::uint16_t version, std::string_view password = "") {
  test::DebugStreamBuilder builder(version, password);
  builder.beginUnit("Unit1", 10, 0x100, 0x40);
  builder.fourByteFields(0xFFFF, 0xFFF, {"TForm1", "Create"});
  builder.oneByte(1, 4);
  builder.twoByte(5, 0x10);
  builder.oneByteProcedure(2, 8, {"", "Destroy"});
  return builder.finish();
}

// Puts the x86-64 frame setup bytes (push rbp; mov rbp, rsp) at both procedure starts, so the
// prologue check sees a frame there.
TestCodeReader framedCode() {
  TestCodeReader code;
  code.place(kCodeStart + 0x100, {0x55, 0x48, 0x89, 0xE5});
  code.place(kCodeStart + 0x11C, {0x55, 0x48, 0x89, 0xE5});
  return code;
}

// Returns nullopt when the lookup fails. Otherwise it returns the filled location.
std::optional<TCodeLocation> locate(const EmbeddedDebugData& data, std::uintptr_t address,
                                    const CodeReader* code = nullptr) {
  TCodeLocation result;
  if (!locateInEmbeddedData(data, address, code, result)) {
    return std::nullopt;
  }
  return result;
}

TEST(EmbeddedDebugData, WalksRecordsOfEveryFormWithInclusiveBounds) {
  const std::vector<std::uint8_t> stream = formUnitStream(6006);
  const EmbeddedDebugData data{stream, 6006, "", true, kHandle};
  const TestCodeReader code = framedCode();
  struct Case {
    std::uint32_t offset;
    std::int32_t line;
    const char* procedure;
    std::uint32_t linesFromStart;
  };
  // Each range is probed at its first and last byte. linesFromStart is the line minus the
  // procedure's first line, for example 16 - 10 = 6.
  const Case cases[] = {
      {0x100, 10, "Create", 0},  {0x103, 10, "Create", 0},  {0x104, 11, "Create", 1},
      {0x113, 11, "Create", 1},  {0x114, 16, "Create", 6},  {0x11B, 16, "Create", 6},
      {0x11C, 18, "Destroy", 0}, {0x13F, 18, "Destroy", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    const std::optional<TCodeLocation> found = locate(data, kCodeStart + c.offset, &code);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->detail, dlLine);
    EXPECT_EQ(found->address, kCodeStart + c.offset);
    // The stored unit name "Unit1" comes back with ".pas" added. A name that already has an
    // extension, such as "Second.cpp", stays as it is.
    EXPECT_EQ(found->unitName, "Unit1.pas");
    EXPECT_EQ(found->className, "TForm1");
    EXPECT_EQ(found->procedureName, c.procedure);
    EXPECT_EQ(found->line, c.line);
    EXPECT_EQ(found->linesFromProcedureStart, c.linesFromStart);
  }
  // Offset 0x140 is one past the unit's last byte and 0xFF is one before its start, so neither is
  // covered.
  EXPECT_FALSE(locate(data, kCodeStart + 0x140, &code));
  EXPECT_FALSE(locate(data, kCodeStart + 0xFF, &code));
}

TEST(EmbeddedDebugData, SkipsUnitsThatDoNotCoverTheAddress) {
  // Version 450 lies in 405..499, where the builder writes an extra length-prefixed block before
  // the unit count. The lookup must skip that block.
  for (const std::uint16_t version : {6006, 450, 422}) {
    SCOPED_TRACE(version);
    test::DebugStreamBuilder builder(version);
    builder.beginUnit("First", 1, 0, 0x10);
    builder.twoByte(3, 4, {"Skipped"});
    // The first unit covers 0x00..0x0F and this one covers 0x10..0x1F. With no records, the probe
    // at 0x1F gets the unit's first line, 50, and no procedure.
    builder.beginUnit("Second.cpp", 50, 0x10, 0x10);
    const std::vector<std::uint8_t> stream = builder.finish();
    const EmbeddedDebugData data{stream, version, "", true, kHandle};
    const std::optional<TCodeLocation> found = locate(data, kCodeStart + 0x1F);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->unitName, "Second.cpp");
    EXPECT_EQ(found->line, 50);
    EXPECT_EQ(found->procedureName, "");
    EXPECT_EQ(found->linesFromProcedureStart, 0u);
  }
}

TEST(EmbeddedDebugData, NegativeLineStepsAndTheEscape) {
  for (const std::uint16_t version : {423, 422}) {
    SCOPED_TRACE(version);
    test::DebugStreamBuilder builder(version);
    builder.beginUnit("Neg", 100, 0, 0x100);
    builder.fourByteFields(0xFFFE, 0x0F);  // line -1, code 0x10
    // From version 423 this record moves 20 lines back and 0x30 bytes on: 99 - 20 = 79 from 0x10 +
    // 0x30 = 0x40.
    builder.escape(-20, 0x30);
    const std::vector<std::uint8_t> stream = builder.finish();
    const EmbeddedDebugData data{stream, version, "", true, kHandle};
    EXPECT_EQ(locate(data, kCodeStart + 0x0F)->line, 100);
    EXPECT_EQ(locate(data, kCodeStart + 0x10)->line, 99);
    // From 423 on the two words after 0x0FFEFFFE are the steps; before, the record is an
    // ordinary step of -1 line and 0xFFF bytes.
    EXPECT_EQ(locate(data, kCodeStart + 0x40)->line, version >= 423 ? 79 : 99);
  }
}

TEST(EmbeddedDebugData, PrologueDecidesTheExtraLine) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> prologue;  // empty: unreadable
    std::uint32_t expected;
  };
  const Case cases[] = {
      {"Run", {0x55, 0x8B, 0xEC}, 2},
      {"Run", {0x55, 0x48, 0x89, 0xE5}, 2},
      {"Run", {0xF3, 0x0F, 0x1E, 0xFA, 0x55, 0x48, 0x89, 0xE5}, 2},
      {"Run", {0x53}, 2},
      {"Run", {0x90, 0x90, 0x90, 0x90}, 3},
      {"Run", {}, 3},
      {"Finalization", {0x55, 0x8B, 0xEC}, 3},
      {"Initialization", {0x90, 0x90, 0x90, 0x90}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.prologue.size()));
    test::DebugStreamBuilder builder(6006);
    builder.beginUnit("U", 1, 0, 0x20);
    builder.fourByteFields(0xFFFF, 0xFFF, {c.name});
    builder.oneByte(2, 8);
    const std::vector<std::uint8_t> stream = builder.finish();
    TestCodeReader code;
    // An empty vector places nothing, so readCode fails at the procedure start.
    code.place(kCodeStart, c.prologue);
    const std::optional<TCodeLocation> found =
        locate({stream, 6006, "", true, kHandle}, kCodeStart + 8, &code);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->line, 3);
    EXPECT_EQ(found->linesFromProcedureStart, c.expected);
  }
}

TEST(EmbeddedDebugData, NamesFollowTheClassRules) {
  test::DebugStreamBuilder builder(6006);
  builder.beginUnit("Rules.cpp", 1, 0, 0x40);
  // Line step 1 and code step 0x10, so the first procedure starts at 0x10. A leading "." continues
  // the last class, and a leading "@" becomes "_" with no class.
  builder.twoByte(1, 0x10, {"ns::Widget", "paint"});
  builder.twoByte(1, 0x10, {".resize"});
  builder.twoByte(1, 0x10, {"@Free"});
  const std::vector<std::uint8_t> stream = builder.finish();
  const EmbeddedDebugData data{stream, 6006, "", true, kHandle};
  struct Case {
    std::uint32_t offset;
    const char* className;
    const char* procedure;
  };
  // The range before the first procedure start takes the first procedure's name.
  const Case cases[] = {{0x00, "ns::Widget", "paint"},
                        {0x10, "ns::Widget", "paint"},
                        {0x20, "ns::Widget", "resize"},
                        {0x30, "", "_Free"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    const std::optional<TCodeLocation> found = locate(data, kCodeStart + c.offset);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->unitName, "Rules.cpp");
    EXPECT_EQ(found->className, c.className);
    EXPECT_EQ(found->procedureName, c.procedure);
  }
}

TEST(EmbeddedDebugData, WrongPasswordGivesEncodedNamesThatStillLocate) {
  const std::vector<std::uint8_t> stream = formUnitStream(6006, "secret");
  // Built with the same password only to reproduce the enciphered bytes that the stream stores for
  // each name.
  const test::DebugStreamBuilder encoder(6006, "secret");

  const std::optional<TCodeLocation> right =
      locate({stream, 6006, "secret", true, kHandle}, kCodeStart + 0x11C);
  ASSERT_TRUE(right);
  EXPECT_EQ(right->unitName, "Unit1.pas");
  EXPECT_EQ(right->className, "TForm1");
  EXPECT_EQ(right->procedureName, "Destroy");

  const std::optional<TCodeLocation> wrong =
      locate({stream, 6006, "", false, kHandle}, kCodeStart + 0x104);
  ASSERT_TRUE(wrong);
  EXPECT_EQ(wrong->unitName, "?p" + EncodeBase64(encoder.storedName("Unit1")));
  EXPECT_EQ(wrong->className, "?" + EncodeBase64(encoder.storedName("TForm1")));
  EXPECT_EQ(wrong->procedureName, "?" + EncodeBase64(encoder.storedName("Create")));
  EXPECT_EQ(wrong->line, 11);
  // A name continuing the last class has an empty first part, shown as "?".
  const std::optional<TCodeLocation> continued =
      locate({stream, 6006, "", false, kHandle}, kCodeStart + 0x11C);
  ASSERT_TRUE(continued);
  EXPECT_EQ(continued->className, "?");
  EXPECT_EQ(continued->procedureName, "?" + EncodeBase64(encoder.storedName("Destroy")));
  EXPECT_EQ(continued->line, 18);
}

TEST(EmbeddedDebugData, OldVersionsXorTheirNames) {
  // Before version 502 a name has one part only.
  test::DebugStreamBuilder builder(450);
  builder.beginUnit("Unit1", 10, 0x100, 0x40);
  // The single part is split at its dot into class and procedure. At version 450 the builder
  // stores it XORed with 0x62.
  builder.fourByteFields(0xFFFF, 0xFFF, {"TForm1.Create"});
  builder.oneByte(1, 4);
  const std::vector<std::uint8_t> stream = builder.finish();
  const std::optional<TCodeLocation> found =
      locate({stream, 450, "", true, kHandle}, kCodeStart + 0x104);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->unitName, "Unit1.pas");
  EXPECT_EQ(found->className, "TForm1");
  EXPECT_EQ(found->procedureName, "Create");
  EXPECT_EQ(found->line, 11);
}

TEST(EmbeddedDebugData, EmptyUnitNameWithAnInvalidPassword) {
  // Before version 500 names are not enciphered, so they get no "?" to put the "p" after.
  test::DebugStreamBuilder builder(450);
  builder.beginUnit("", 3, 0, 0x10);
  const std::vector<std::uint8_t> stream = builder.finish();
  const std::optional<TCodeLocation> found =
      locate({stream, 450, "", false, kHandle}, kCodeStart + 4);
  ASSERT_TRUE(found);
  // With no records, the line is the unit's first line, 3.
  EXPECT_EQ(found->unitName, "p");
  EXPECT_EQ(found->line, 3);
}

TEST(EmbeddedDebugData, IndexFindsTheUnitTheWalkFinds) {
  test::DebugStreamBuilder builder(6006);
  builder.beginUnit("Outer.cpp", 10, 0x00, 0x40);
  builder.twoByte(3, 0x10, {"Outer", "run"});
  // Inner's range 0x20..0x2F lies inside Outer's range 0x00..0x3F. Empty covers no byte, and Early
  // starts below Late but is stored after it.
  builder.beginUnit("Inner.cpp", 50, 0x20, 0x10);  // overlaps Outer: never reached
  builder.beginUnit("Empty.cpp", 60, 0x80, 0);
  builder.beginUnit("Late.cpp", 70, 0x100, 0x10);
  builder.beginUnit("Early.cpp", 80, 0x60, 0x30);  // stored after a unit it precedes
  const std::vector<std::uint8_t> stream = builder.finish();
  const EmbeddedDebugData data{stream, 6006, "", true, kHandle};
  EmbeddedUnitIndex index;
  index.build(data);
  // Every offset from 0 to 0x11F must give the same found flag, unit and line with and without the
  // index.
  for (std::uint32_t offset = 0; offset < 0x120; ++offset) {
    SCOPED_TRACE(offset);
    TCodeLocation walked;
    TCodeLocation indexed;
    const bool walkFound = locateInEmbeddedData(data, kCodeStart + offset, nullptr, walked);
    ASSERT_EQ(locateInEmbeddedData(data, kCodeStart + offset, nullptr, indexed, &index), walkFound);
    EXPECT_EQ(indexed.unitName, walked.unitName);
    EXPECT_EQ(indexed.line, walked.line);
  }
  TCodeLocation inner;
  // 0x28 is in both Outer and Inner. The walk takes Outer, the unit stored first, and the index
  // must agree.
  ASSERT_TRUE(locateInEmbeddedData(data, kCodeStart + 0x28, nullptr, inner, &index));
  EXPECT_EQ(inner.unitName, "Outer.cpp");
}

TEST(EmbeddedDebugData, DamagedStreamsNeverCrash) {
  const std::vector<std::uint8_t> stream = formUnitStream(6006);
  const TestCodeReader code = framedCode();
  // Every prefix of the stream, from empty to whole, is probed both by walking and through an
  // index built on that prefix. The probes run from 0xF0 to 0x14C, around the unit's 0x100..0x13F
  // range.
  for (std::size_t length = 0; length <= stream.size(); ++length) {
    const std::vector<std::uint8_t> cut(stream.begin(), stream.begin() + length);
    const EmbeddedDebugData data{cut, 6006, "", true, kHandle};
    EmbeddedUnitIndex index;
    index.build(data);
    for (std::uint32_t offset = 0xF0; offset < 0x150; offset += 4) {
      TCodeLocation result;
      locateInEmbeddedData(data, kCodeStart + offset, &code, result);
      locateInEmbeddedData(data, kCodeStart + offset, &code, result, &index);
    }
  }
  for (std::size_t at = 0; at < stream.size(); ++at) {
    // Each byte in turn is set to four boundary values and the result is probed by walking only.
    for (const std::uint8_t value : {0x00, 0x7F, 0x80, 0xFF}) {
      std::vector<std::uint8_t> changed = stream;
      changed[at] = value;
      for (std::uint32_t offset = 0xF0; offset < 0x150; offset += 4) {
        locate({changed, 6006, "", true, kHandle}, kCodeStart + offset, &code);
      }
    }
  }
  // A long chain of continued names ends with the data.
  std::vector<std::uint8_t> chain = {1, 0, 0, 0};
  // One unit follows. By the builder's name format, each 0x80 is a zero-length name part with the
  // chain bit set, so the unit name never ends before the data does.
  chain.insert(chain.end(), 100000, 0x80);
  EXPECT_FALSE(locate({chain, 6006, "", true, kHandle}, kCodeStart));
}

}  // namespace
}  // namespace zentralog
