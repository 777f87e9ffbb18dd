// Base64 both ways: the RFC 4648 test vectors, every byte value, and malformed lengths.
#include "reporter/support/base64.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <numeric>

namespace zentralog {
namespace {

// Turns decoded bytes into a string so they can be compared with the plain text.
std::string text(const std::vector<std::uint8_t>& bytes) {
  return {bytes.begin(), bytes.end()};
}

TEST(Base64, StandardVectorsBothWays) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, encoded] : cases) {
    SCOPED_TRACE(plain);
    EXPECT_EQ(EncodeBase64(std::string_view(plain)), encoded);
    EXPECT_EQ(text(DecodeBase64(encoded)), plain);
  }
}

TEST(Base64, EveryByteValueRoundTrips) {
  std::vector<std::uint8_t> bytes(256);
  std::iota(bytes.begin(), bytes.end(), 0);
  const std::string encoded = EncodeBase64(bytes);
  // 256 bytes make 86 groups of up to three bytes, with 4 characters each, giving 344. The last
  // group holds one byte and is padded with ==.
  EXPECT_EQ(encoded.size(), 344U);
  EXPECT_EQ(encoded.find_first_not_of(
                "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
            std::string::npos);
  EXPECT_EQ(DecodeBase64(encoded), bytes);
}

TEST(Base64, ALengthThatIsNotAMultipleOfFourDecodesToNothing) {
  // The CRLF counts toward the length, so a line end after valid text makes the input rejected,
  // not skipped.
  for (const char* encoded : {"Z", "Zm9", "Zm9vY", "Zm9v\r\n"}) {
    SCOPED_TRACE(encoded);
    EXPECT_THAT(DecodeBase64(encoded), ::testing::IsEmpty());
  }
  // Four pad characters alone decode to a single zero byte.
  EXPECT_EQ(DecodeBase64("===="), std::vector<std::uint8_t>{0}) << "fill alone is not rejected";
}

}  // namespace
}  // namespace zentralog
