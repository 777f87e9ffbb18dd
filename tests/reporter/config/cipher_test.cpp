// Vectors computed apart from this code, by a separate script written from the round and
// chaining description (MD5 key words big-endian, 32 rounds, CBC from eight 0xFF bytes).
#include "reporter/config/cipher.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zentralog {
namespace {

std::vector<std::uint8_t> fromHex(const std::string& hex) {
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

struct Vector {
  const char* name;
  std::string password;
  std::string plain;   // hex
  std::string cipher;  // hex
};

const Vector kVectors[] = {
    {"tail only (password check)", "", "10ab0f10", "201570b3"},
    {"one whole block", "secret", "4142434445464748", "e96d66008fb6665c"},
    {"two blocks and a short tail", "secret", "556e6974312e427574746f6e31436c69636b",
     "250257dcb2dbe735a8174d14f055d587f589"},
    {"chained blocks", "Zentra", "000102030405060708090a0b0c0d0e0f",
     "82dc7167bf790a8d1a1acb54b02f4930"},
};

TEST(Cipher, MatchesIndependentVectorsBothWays) {
  for (const Vector& v : kVectors) {
    SCOPED_TRACE(v.name);
    const CipherKey key = cipherKeyFromPassword(v.password);
    std::vector<std::uint8_t> data = fromHex(v.plain);
    encipherBytes(key, data);
    EXPECT_EQ(data, fromHex(v.cipher));
    decipherBytes(key, data);
    EXPECT_EQ(data, fromHex(v.plain));
  }
}

TEST(Cipher, ProcessKeyFollowsTheLastPassword) {
  std::vector<std::uint8_t> data = fromHex("4142434445464748");
  setCipherPassword("other");
  setCipherPassword("secret");
  encipherBytes(data);
  EXPECT_EQ(data, fromHex("e96d66008fb6665c"));
  setCipherPassword("secret");  // unchanged password keeps the key
  decipherBytes(data);
  EXPECT_EQ(data, fromHex("4142434445464748"));
}

TEST(Cipher, EmptyDataIsLeftAlone) {
  std::vector<std::uint8_t> data;
  encipherBytes(cipherKeyFromPassword("x"), data);
  EXPECT_TRUE(data.empty());
}

}  // namespace
}  // namespace zentralog
