/*
 * Checks the length-based allocation wrappers against a test double of the core allocator that
 * logs the byte count of a request and can be told to fail. The fixture resets the double before
 * each test and afterwards requires that no block is live, so a test that obtains a block must
 * also free it. The log then shows whether a request was forwarded and with what size.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "frame/memory.h"
#include "tests/support/core_double.h"

namespace {

class MemoryWrappers : public ::testing::Test {
 protected:
  void SetUp() override { core_double::Reset(); }
  void TearDown() override { EXPECT_EQ(0, core_double::LiveBlocks()); }
};

TEST_F(MemoryWrappers, NonPositiveLengthsNeverReachTheCore) {
  EXPECT_EQ(nullptr, zylsMalloc_8u(0));
  EXPECT_EQ(nullptr, zylsMalloc_8u(-5));
  EXPECT_EQ(nullptr, zylsMalloc_32s(-1));
  EXPECT_EQ(nullptr, zylsMalloc_32s(0));
  EXPECT_EQ(nullptr, zylsMalloc_64s(0));
  EXPECT_EQ(nullptr, zylsMalloc_64s(INT32_MIN));
  EXPECT_EQ(0, core_double::GetLog().mallocCalls);
}

TEST_F(MemoryWrappers, ByteCountsAreLengthTimesElementSize) {
  struct Case {
    void* (*alloc)(int32_t);
    int32_t len;
    int32_t bytes;
  };
  const Case cases[] = {
      {[](int32_t n) -> void* { return zylsMalloc_8u(n); }, 7, 7},
      {[](int32_t n) -> void* { return zylsMalloc_32s(n); }, 3, 12},
      {[](int32_t n) -> void* { return zylsMalloc_64s(n); }, 3, 24},
      {[](int32_t n) -> void* { return zylsMalloc_8u(n); }, 1, 1},
  };
  for (const Case& c : cases) {
    // Clears the log so that one call and sizes[0] belong to this case alone; the block of the
    // case before has been freed by now.
    core_double::Reset();
    void* p = c.alloc(c.len);
    ASSERT_NE(nullptr, p);
    const core_double::Log log = core_double::GetLog();
    ASSERT_EQ(1, log.mallocCalls);
    EXPECT_EQ(c.bytes, log.sizes[0]);
    zylsFree(p);
  }
}

TEST_F(MemoryWrappers, ByteCountsAboveInt32MaxFailWithoutACall) {
  EXPECT_EQ(nullptr, zylsMalloc_32s(536870912));  // 2^31 bytes
  // 268435456 * 8 is 2^31 as well, one more than an int32_t byte count can hold.
  EXPECT_EQ(nullptr, zylsMalloc_64s(268435456));
  EXPECT_EQ(nullptr, zylsMalloc_32s(INT32_MAX));
  EXPECT_EQ(0, core_double::GetLog().mallocCalls);
}

TEST_F(MemoryWrappers, LargestCountsThatFitAreForwarded) {
  // Fail them in the double: only the requested byte count matters here.
  core_double::FailAllocationsFrom(1);
  // 536870911 * 4 = 2147483644 and 268435455 * 8 = 2147483640; one more element in either would
  // make 2^31.
  EXPECT_EQ(nullptr, zylsMalloc_32s(536870911));
  EXPECT_EQ(nullptr, zylsMalloc_64s(268435455));
  EXPECT_EQ(nullptr, zylsMalloc_8u(INT32_MAX));
  const core_double::Log log = core_double::GetLog();
  ASSERT_EQ(3, log.mallocCalls);
  EXPECT_EQ(2147483644, log.sizes[0]);
  EXPECT_EQ(2147483640, log.sizes[1]);
  EXPECT_EQ(INT32_MAX, log.sizes[2]);
}

TEST_F(MemoryWrappers, CoreFailureComesBackAsNull) {
  // Only the second request fails, so a and c are real blocks and have to be freed before TearDown
  // counts.
  core_double::FailAllocation(2);
  uint8_t* a = zylsMalloc_8u(16);
  uint8_t* b = zylsMalloc_8u(16);
  uint8_t* c = zylsMalloc_8u(16);
  EXPECT_NE(nullptr, a);
  EXPECT_EQ(nullptr, b);
  EXPECT_NE(nullptr, c);
  zylsFree(a);
  zylsFree(c);
}

TEST_F(MemoryWrappers, FreeOfNullReachesTheCoreUnchanged) {
  zylsFree(nullptr);
  const core_double::Log log = core_double::GetLog();
  EXPECT_EQ(1, log.freeCalls);
  EXPECT_EQ(1, log.freeNullCalls);
}

}  // namespace
