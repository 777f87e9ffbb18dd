// The MX query's bytes and the exchanger read from well-formed and hostile replies.
#include "reporter/send/dns_mx_reply.h"

#include <gtest/gtest.h>

namespace zentralog {
namespace {

using namespace std::string_literals;

const std::string kHeader = "AA\x81\x80\x00\x01\x00\x01\x00\x00\x00\x00"s;
const std::string kQuestion =
    "\x07"
    "example\x04test\x00\x00\x0f\x00\x01"s;

// An answer with a pointer to the question's name, class IN, TTL 60, and `data`.
std::string answer(const std::string& data) {
  return "\xc0\x0c\x00\x0f\x00\x01\x00\x00\x00\x3c"s + static_cast<char>(data.size() >> 8) +
         static_cast<char>(data.size() & 0xff) + data;
}

TEST(BuildMxQuery, LabelsTypeAndClass) {
  EXPECT_EQ(buildMxQuery("example.test"),
            "AA\x01\x00\x00\x01\x00\x00\x00\x00\x00\x00"s + kQuestion);
  // A domain without a dot is one label.
  EXPECT_EQ(buildMxQuery("local"),
            "AA\x01\x00\x00\x01\x00\x00\x00\x00\x00\x00\x05local\x00\x00\x0f\x00\x01"s);
}

TEST(ParseMxReply, ExchangerOfTheFirstAnswer) {
  const struct {
    const char* name;
    std::string reply;
    std::string exchanger;
  } cases[] = {
      {"plain name",
       kHeader + kQuestion +
           answer("\x00\x0a\x04mail\x07"
                  "example\x04test\x00"s),
       "mail.example.test"},
      {"compressed tail", kHeader + kQuestion + answer("\x00\x0a\x02mx\xc0\x0c"s),
       "mx.example.test"},
      {"no answer", kHeader + kQuestion, ""},
      {"cut-off record",
       (kHeader + kQuestion +
        answer("\x00\x0a\x04mail\x07"
               "exa"s)),
       ""},
      {"data length past the end",
       kHeader + kQuestion +
           "\xc0\x0c\x00\x0f\x00\x01\x00\x00\x00\x3c\xff\xff\x00\x0a\x04mail\x00"s,
       "mail"},
      {"pointer loop", kHeader + kQuestion + answer("\x00\x0a\xc0\x2c"s), ""},
      {"pointer past the end", kHeader + kQuestion + answer("\x00\x0a\xc0\xff"s), ""},
      {"label past the data",
       kHeader + kQuestion +
           answer("\x00\x0a\x3f"
                  "abc"s),
       ""},
      {"empty datagram", "", ""},
      {"header only", kHeader, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parseMxReply(c.reply), c.exchanger);
  }
}

TEST(ReadDnsName, PositionAfterTheFirstPointer) {
  const std::string reply =
      "\x03"
      "abc\x00\x01x\xc0\x00\xff"s;
  std::size_t position = 5;
  EXPECT_EQ(ReadDnsName(reply, position), "x.abc");
  EXPECT_EQ(position, 9u);
  position = 0;
  EXPECT_EQ(ReadDnsName(reply, position), "abc");
  EXPECT_EQ(position, 5u);
}

TEST(ReadDnsName, PointerChainsEndAtTheLimit) {
  // Each pointer leads to the next one: a chain longer than the limit gives no name.
  std::string reply;
  for (int i = 0; i <= kMaxDnsPointers; ++i) {
    reply += "\xc0"s + static_cast<char>(2 * (i + 1));
  }
  reply += "\x01z\x00"s;
  std::size_t position = 0;
  EXPECT_EQ(ReadDnsName(reply, position), "");
  position = 4;
  EXPECT_EQ(ReadDnsName(reply, position), "z");
}

}  // namespace
}  // namespace zentralog
