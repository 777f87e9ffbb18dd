/*
 * Builds the byte image of a module's options block in two layouts. The section form starts with
 * the magic number and carries a location table and zlib-packed options and debug data; the
 * appended form holds raw fields and ends with their size and the magic. Every field goes through
 * an OptionsStreamWriter on the output vector, and putBytes appends raw runs to that same vector,
 * so call order is byte order.
 */
#include "reporter/config/options_block_writer.h"

#include <bit>

#include "reporter/config/options_stream.h"
#include "reporter/config/zlib_stream.h"

namespace zentralog {

namespace {

void putDate(OptionsStreamWriter& writer, double date) {
  // The double's exact bit pattern goes out as two u32s, low word first, giving 8 little-endian
  // bytes.
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(date);
  writer.putU32(static_cast<std::uint32_t>(bits));
  writer.putU32(static_cast<std::uint32_t>(bits >> 32));
}

void putBytes(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

// A 32-bit length followed by the debug-data stream.
std::vector<std::uint8_t> debugDataWithLength(const ZentraOptionsBlock& block) {
  std::vector<std::uint8_t> out;
  const std::vector<std::uint8_t> none;
  const std::vector<std::uint8_t>& debug = block.debugData ? *block.debugData : none;
  // The length is 0 when there is no debug data; for 10 bytes of debug data the result is 14
  // bytes.
  OptionsStreamWriter(out).putU32(static_cast<std::uint32_t>(debug.size()));
  putBytes(out, debug);
  return out;
}

}  // namespace

std::uint32_t makePasswordCheck(std::string_view password) {
  std::vector<std::uint8_t> bytes;
  OptionsStreamWriter(bytes).putU32(kBlockMagic);
  // Enciphers the 4 little-endian magic bytes in place; reading them back as a u32 gives the
  // check.
  encipherBytes(cipherKeyFromPassword(password), bytes);
  return OptionsStreamReader(bytes).getU32();
}

std::vector<std::uint8_t> serializeSectionBlock(const ZentraOptionsBlock& block) {
  std::vector<std::uint8_t> out;
  OptionsStreamWriter writer(out);
  writer.putU32(kBlockMagic);
  writer.putU16(block.version);
  putDate(writer, block.date);
  writer.putU8(block.leakSwitches);
  writer.putU8(block.leakFromMainModule);
  // This is the table's byte size, not its count: each entry is 1 + 4 + 4 = 9 bytes, so 3
  // locations give 27.
  writer.putU32(static_cast<std::uint32_t>(block.locations.size() * 9));
  for (const BlockLocation& location : block.locations) {
    writer.putU8(location.id);
    writer.putU32(location.offset);
    writer.putU32(location.length);
  }
  const std::vector<std::uint8_t> options = packZlib(block.optionsStream);
  writer.putU32(static_cast<std::uint32_t>(options.size()));
  putBytes(out, options);
  writer.putU32(block.passwordCheck ? *block.passwordCheck : makePasswordCheck(""));
  // Not size-prefixed here; the debug length sits inside the packed stream.
  putBytes(out, packZlib(debugDataWithLength(block)));
  return out;
}

std::vector<std::uint8_t> serializeAppendedBlock(const ZentraOptionsBlock& block) {
  std::vector<std::uint8_t> out;
  OptionsStreamWriter writer(out);
  writer.putU16(block.version);
  putDate(writer, block.date);
  putBytes(out, block.optionsStream);
  putBytes(out, debugDataWithLength(block));
  // Taken before the size and magic are added, so it counts only the bytes before them: 2 + 8 + n
  // options + 4 + m debug.
  const auto dataSize = static_cast<std::uint32_t>(out.size());
  writer.putU32(dataSize);
  writer.putU32(kBlockMagic);
  return out;
}

}  // namespace zentralog
