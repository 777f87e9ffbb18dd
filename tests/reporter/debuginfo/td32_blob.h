// A small TD32 debug-data blob: module Unit1 (code 0x100..0x1FF), the procedures
// @Unit1@TForm1@Button1Click$qqrp14System@TObject (0x110, 0x40 bytes) and PlainProc (0x150,
// 0x10 bytes), source Unit1.pas with lines 20 at 0x110, 21 at 0x118 and 30 at 0x150.
#ifndef TESTS_REPORTER_DEBUGINFO_TD32_BLOB_H_
#define TESTS_REPORTER_DEBUGINFO_TD32_BLOB_H_

#include <cstdint>
#include <string_view>
#include <vector>

namespace zentralog::test {

class Td32Writer {
 public:
  void u16(std::uint16_t value) { bytes(&value, 2); }
  void u32(std::uint32_t value) { bytes(&value, 4); }
  void text(std::string_view value) { bytes(value.data(), value.size()); }
  void zeros(std::size_t count) { data.insert(data.end(), count, 0); }
  void putU32(std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
      data[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
  }
  std::size_t size() const { return data.size(); }

  std::vector<std::uint8_t> data;

 private:
  void bytes(const void* from, std::size_t count) {
    const auto* p = static_cast<const std::uint8_t*>(from);
    data.insert(data.end(), p, p + count);
  }
};

inline std::vector<std::uint8_t> td32Blob() {
  Td32Writer w;
  w.text("FB09");
  w.u32(0);  // directory offset, patched below
  struct Entry {
    std::uint16_t kind;
    std::uint32_t offset;
    std::uint32_t size;
  };
  std::vector<Entry> entries;
  const auto begin = [&w] { return static_cast<std::uint32_t>(w.size()); };

  std::uint32_t start = begin();
  w.u32(4);
  for (std::string_view name :
       {"Unit1", "@Unit1@TForm1@Button1Click$qqrp14System@TObject", "Unit1.pas", "PlainProc"}) {
    w.data.push_back(static_cast<std::uint8_t>(name.size()));
    w.text(name);
    w.data.push_back(0);
  }
  entries.push_back({0x130, start, begin() - start});

  start = begin();
  w.zeros(4);
  w.u16(1);  // segment count
  w.u16(0);
  w.u32(1);  // name index
  w.zeros(16);
  w.u16(1);
  w.u16(0);
  w.u32(0x100);
  w.u32(0x100);
  entries.push_back({0x120, start, begin() - start});

  start = begin();
  w.u32(1);  // symbols signature
  const auto procedure = [&w](std::uint16_t kind, std::uint32_t size, std::uint32_t offset,
                              std::uint32_t name) {
    const std::size_t record = w.size();
    w.u16(46);
    w.u16(kind);
    w.zeros(44);
    w.putU32(record + 16, size);
    w.putU32(record + 28, offset);
    w.putU32(record + 40, name);
  };
  w.u16(6);  // a record of a kind that is skipped
  w.u16(0x9999);
  w.zeros(4);
  procedure(0x0205, 0x40, 0x110, 2);
  procedure(0x0202, 0x1000, 0x100, 1);  // data: never a procedure
  procedure(0x0204, 0x10, 0x150, 4);
  entries.push_back({0x125, start, begin() - start});

  start = begin();
  w.u16(1);  // files
  w.u16(1);  // segments
  w.u32(8);  // the file entry follows directly
  w.u16(1);
  w.u32(3);   // name index
  w.u32(26);  // line block, after the (start, end) pair
  w.u32(0x100);
  w.u32(0x200);
  w.u16(1);
  w.u16(3);
  for (std::uint32_t offset : {0x110u, 0x118u, 0x150u}) {
    w.u32(offset);
  }
  for (std::uint16_t line : {20, 21, 30}) {
    w.u16(line);
  }
  entries.push_back({0x127, start, begin() - start});

  w.putU32(4, begin());
  w.u16(16);
  w.u16(12);
  w.u32(static_cast<std::uint32_t>(entries.size()));
  w.u32(0);
  w.u32(0);
  for (const Entry& entry : entries) {
    w.u16(entry.kind);
    w.u16(1);
    w.u32(entry.offset);
    w.u32(entry.size);
  }
  w.text("FB09");
  w.u32(static_cast<std::uint32_t>(w.size() + 4));
  return w.data;
}

}  // namespace zentralog::test

#endif  // TESTS_REPORTER_DEBUGINFO_TD32_BLOB_H_
