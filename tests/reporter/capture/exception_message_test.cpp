// Replacing the message of a thrown object: the standard error classes and the fault
// classes change their text, the rest of the object stays; other classes keep theirs.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

#include "reporter/capture/exception_object.h"
#include "reporter/capture/external_exceptions.h"

namespace zentralog {
namespace {

// The error is the second base, so its subobject lies past the start of the object.
struct Payload {
  long value = 7;
  virtual ~Payload() = default;
};
struct EBatchFailure : Payload, std::runtime_error {
  EBatchFailure() : std::runtime_error("batch failed") {}
  int batch = 42;
};

template <typename Thrown>
ExceptionObject described(Thrown& thrown) {
  return {&thrown, &typeid(thrown)};
}

TEST(ExceptionMessage, ReplacedForErrorAndFaultClassesOnly) {
  EBatchFailure batch;
  std::out_of_range range("index 9");
  zentralog::EAccessViolation fault(11, 1, 0x1000, 0x10, false);
  std::bad_alloc memory;
  const std::string longText(300, 'x');

  ASSERT_TRUE(described(batch).replaceMessage("new text"));
  EXPECT_STREQ(batch.what(), "new text");
  EXPECT_EQ(batch.value, 7);
  EXPECT_EQ(batch.batch, 42);

  ASSERT_TRUE(described(range).replaceMessage("new range"));
  EXPECT_STREQ(range.what(), "new range");

  ASSERT_TRUE(described(fault).replaceMessage(longText));
  EXPECT_EQ(std::string(fault.what()),
            longText.substr(0, zentralog::EExternal::kMessageCapacity - 1));
  EXPECT_EQ(fault.dataAddress(), 0x10U);

  EXPECT_FALSE(described(memory).replaceMessage("not kept"));
  EXPECT_STREQ(memory.what(), std::bad_alloc().what());
  EXPECT_FALSE(ExceptionObject{}.replaceMessage("nothing"));
}

}  // namespace
}  // namespace zentralog
