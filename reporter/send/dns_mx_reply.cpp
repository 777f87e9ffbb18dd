/*
 * Encodes an MX question in DNS wire format and reads the exchange name of a reply's first answer.
 * buildMxQuery writes the 12-byte header, the length-prefixed labels, a zero byte, then type 15
 * and class 1. parseMxReply skips the header and the question with ReadDnsName, which resolves
 * compression pointers, and then reads the answer's fixed fields.
 */
#include "reporter/send/dns_mx_reply.h"

#include <cstdint>

namespace zentralog {

namespace {

void appendU16(std::string& text, std::uint16_t value) {
  text += static_cast<char>(value >> 8);
  text += static_cast<char>(value & 0xFF);
}

// Reads big-endian. The caller must make sure that position + 1 lies inside text.
std::uint16_t readU16(std::string_view text, std::size_t position) {
  return static_cast<std::uint16_t>((static_cast<std::uint8_t>(text[position]) << 8) |
                                    static_cast<std::uint8_t>(text[position + 1]));
}

}  // namespace

std::string buildMxQuery(std::string_view domain) {
  std::string query;
  appendU16(query, 0x4141);
  appendU16(query, 0x0100);
  appendU16(query, 1);
  appendU16(query, 0);
  appendU16(query, 0);
  appendU16(query, 0);
  while (true) {
    const std::size_t dot = domain.find('.');
    const std::string_view label = domain.substr(0, dot);
    // A label holds at most 63 characters; a longer one is cut rather than read as a pointer.
    query += static_cast<char>(std::min<std::size_t>(label.size(), 63));
    query += label.substr(0, 63);
    if (dot == std::string_view::npos) {
      break;
    }
    domain.remove_prefix(dot + 1);
  }
  // A trailing "." leaves an empty last label whose zero length byte already ends the name, so no
  // second zero is added.
  if (query.back() != '\0') {
    query += '\0';
  }
  appendU16(query, 15);
  appendU16(query, 1);
  return query;
}

std::string ReadDnsName(std::string_view reply, std::size_t& position) {
  std::string name;
  std::size_t at = position;
  bool jumped = false;
  int pointers = 0;
  while (true) {
    if (at >= reply.size()) {
      return {};
    }
    std::uint8_t length = static_cast<std::uint8_t>(reply[at]);
    // A length byte of 192 or more is a pointer: its low six bits and the next byte form the
    // offset, so C0 0C jumps to offset 12.
    while (length >= 192) {
      if (at + 1 >= reply.size() || ++pointers > kMaxDnsPointers) {
        return {};
      }
      if (!jumped) {
        // Only the first pointer moves the caller's position, to just past its two bytes; the
        // labels reached through it lie elsewhere in the reply.
        position = at + 2;
        jumped = true;
      }
      at = static_cast<std::size_t>(length & 63) * 256 + static_cast<std::uint8_t>(reply[at + 1]);
      if (at >= reply.size()) {
        return {};
      }
      length = static_cast<std::uint8_t>(reply[at]);
    }
    if (length == 0) {
      ++at;
      break;
    }
    if (at + 1 + length > reply.size()) {
      return {};
    }
    name.append(reply.substr(at + 1, length));
    name += '.';
    at += 1 + length;
    if (at >= reply.size()) {
      break;
    }
  }
  if (!name.empty()) {
    name.pop_back();
  }
  if (!jumped) {
    position = at;
  }
  return name;
}

std::string parseMxReply(std::string_view reply) {
  std::size_t position = 12;
  ReadDnsName(reply, position);
  position += 4 + 2;  // the question's type and class, the answer's owner-name pointer
  if (position + 10 > reply.size()) {
    return {};
  }
  // The data length follows the type, class and TTL (8 bytes). Trimming the reply to the end of
  // the data keeps the exchange name from running past this record.
  const std::size_t dataLength = readU16(reply, position + 8);
  const std::size_t data = position + 10;
  reply = reply.substr(0, std::min(reply.size(), data + dataLength));
  std::size_t exchange = data + 2;  // past the preference
  return ReadDnsName(reply, exchange);
}

}  // namespace zentralog
