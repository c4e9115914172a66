/*
 * Checks a plane copy at three levels: the byte kernel, the test for treating a region as one run,
 * and the typed region calls. CheckRegion builds guarded buffers, copies a region in either row
 * order, and compares the whole destination with a row-by-row memcpy, so gaps between rows count
 * as well as the rows. The remaining tests cover a shifted destination, the argument checks and
 * the agreement of the two 16-bit forms.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tests/support/guarded.h"
#include "volume/resize/plane_copy.h"

namespace {

using testing_support::Guarded;

std::vector<uint8_t> Pattern(size_t n, uint32_t seed) {
  std::vector<uint8_t> v(n);
  // 131 is odd, so the 256 bytes of a block all differ, and i >> 8 moves the values on by one per
  // block. Without that term bytes 256 apart would be equal, and a copy off by 256 would pass.
  // With seed 1, byte 0 is 0x5B and byte 256 is 0x54.
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>((i * 131 + seed * 7 + (i >> 8)) ^ 0x5C);
  return v;
}

TEST(PlaneCopyKernel, EqualsAByteCopyForEveryLengthAndAlignment) {
  // Lengths across the small copy, one block, the alignment prologue and the
  // block loop; source and destination offsets 0..15 cover every load choice.
  const std::vector<uint8_t> src0 = Pattern(600, 1);
  for (int nonTemporal = 0; nonTemporal <= 1; ++nonTemporal)
    for (size_t srcOff = 0; srcOff < 16; ++srcOff)
      for (size_t dstOff = 0; dstOff < 16; ++dstOff)
        for (size_t n : {0, 1, 2, 3, 7, 8, 15, 16, 31, 63, 64, 65, 66, 79, 80, 127, 128, 129, 200,
                         255, 256, 257, 511}) {
          Guarded<uint8_t> src(n, srcOff);
          std::memcpy(src.data(), src0.data(), n);
          Guarded<uint8_t> dst(n, dstOff, 0x33);
          owniCopy_8u_C1_J4(src.data(), dst.data(), static_cast<ptrdiff_t>(n), nonTemporal);
          ASSERT_EQ(0, std::memcmp(src.data(), dst.data(), n))
              << n << " bytes, offsets " << srcOff << "/" << dstOff << " nt " << nonTemporal;
          ASSERT_TRUE(dst.GuardsIntact()) << n << " bytes, offsets " << srcOff << "/" << dstOff;
        }
}

TEST(PlaneCopy, OneRunOnlyWhenBothStepsEqualTheRowLength) {
  EXPECT_TRUE(PlaneCopyIsOneRun(100, 100, 100));
  EXPECT_FALSE(PlaneCopyIsOneRun(100, 100, 128));
  EXPECT_FALSE(PlaneCopyIsOneRun(100, 128, 100));
  // Equal steps are not enough: rows stored backwards do not form one forward run.
  EXPECT_FALSE(PlaneCopyIsOneRun(100, -100, -100));
  // Cut to 32 bits, a row length of 2^32 would become 0 and match the zero steps.
  EXPECT_FALSE(PlaneCopyIsOneRun(int64_t(1) << 32, 0, 0));
}

// Copies a region with the given steps and checks rows, gaps and guards.
template <class E, class Fn>
void CheckRegion(Fn copy, int width, int height, int srcStepBytes, int dstStepBytes,
                 bool reversed) {
  const size_t srcBytes = static_cast<size_t>(std::abs(srcStepBytes)) * height + 64;
  // The 64 extra bytes past the last step belong to the compared area, so a write there fails the
  // comparison as well.
  const size_t dstBytes = static_cast<size_t>(std::abs(dstStepBytes)) * height + 64;
  Guarded<uint8_t> src(srcBytes, 3);
  std::memcpy(src.data(), Pattern(srcBytes, 9).data(), srcBytes);
  Guarded<uint8_t> dst(dstBytes, 5, 0x33);
  const std::vector<uint8_t> before = dst.Snapshot();
  // In reversed order row 0 is the last row in memory and the negative step walks back. With
  // height 4 and a step of 29, row 0 starts at byte 87 and row 3 at byte 0.
  const ptrdiff_t srcFirst = reversed ? static_cast<ptrdiff_t>(std::abs(srcStepBytes)) * (height - 1) : 0;
  const ptrdiff_t dstFirst = reversed ? static_cast<ptrdiff_t>(std::abs(dstStepBytes)) * (height - 1) : 0;
  const int srcStep = reversed ? -std::abs(srcStepBytes) : srcStepBytes;
  const int dstStep = reversed ? -std::abs(dstStepBytes) : dstStepBytes;
  // A failed ASSERT_EQ leaves only this function, so the calling test carries on with its next
  // region.
  ASSERT_EQ(StatusOk, copy(reinterpret_cast<const E*>(src.data() + srcFirst), srcStep,
                           reinterpret_cast<E*>(dst.data() + dstFirst), dstStep,
                           ImageSize{width, height}));
  std::vector<uint8_t> expected = before;
  const size_t rowBytes = sizeof(E) * width;
  for (int y = 0; y < height; ++y)
    std::memcpy(&expected[dstFirst + static_cast<ptrdiff_t>(y) * dstStep],
                src.data() + srcFirst + static_cast<ptrdiff_t>(y) * srcStep, rowBytes);
  EXPECT_TRUE(dst.Unchanged(expected)) << width << "x" << height;
  EXPECT_TRUE(dst.GuardsIntact());
}

TEST(PlaneCopy, RegionsOfEveryElementSize) {
  for (bool reversed : {false, true}) {
    // {100, 20} as one run of 2,000 bytes, and as twenty rows of 100 with a step of 128.
    CheckRegion<uint8_t>(zyliCopy_8u_C1R, 100, 20, 100, 100, reversed);
    CheckRegion<uint8_t>(zyliCopy_8u_C1R, 100, 20, 100, 128, reversed);
    CheckRegion<uint8_t>(zyliCopy_8u_C1R, 13, 4, 29, 17, reversed);  // rows below 64 bytes
    CheckRegion<uint16_t>(zyliCopy_16u_C1R, 37, 5, 80, 74, reversed);
    // 37 samples take 74 bytes, so in forward order this region is packed on both sides, while the
    // 16u region above is packed in the destination only.
    CheckRegion<int16_t>(zyliCopy_16s_C1R, 37, 5, 74, 74, reversed);
    CheckRegion<float>(zyliCopy_32f_C1R, 33, 6, 140, 133, reversed);
    CheckRegion<float>(zyliCopy_32f_C1R, 1, 1, 4, 4, reversed);
  }
  // Around the streaming threshold: exactly 1,048,576 bytes and one row more.
  CheckRegion<uint8_t>(zyliCopy_8u_C1R, 1024, 1024, 1024, 1024, false);
  CheckRegion<uint8_t>(zyliCopy_8u_C1R, 1024, 1025, 1024, 1040, false);
  // 900 rows of 1,200 bytes make 1,080,000 bytes, also above the threshold. The source step of
  // 1203 changes the alignment from row to row, while the destination step of 1216 = 76 * 16 keeps
  // it.
  CheckRegion<float>(zyliCopy_32f_C1R, 300, 900, 1203, 1216, true);
}

TEST(PlaneCopy, DestinationThreeBytesPastABoundary) {
  Guarded<uint8_t> src(300, 0);
  std::memcpy(src.data(), Pattern(300, 2).data(), 300);
  Guarded<uint8_t> dst(300, 3);
  ASSERT_EQ(StatusOk, zyliCopy_8u_C1R(src.data(), 300, dst.data(), 300, ImageSize{300, 1}));
  EXPECT_EQ(0, std::memcmp(src.data(), dst.data(), 300));
  EXPECT_TRUE(dst.GuardsIntact());
}

TEST(PlaneCopy, ChecksInOrderAndWritesNothingOnFailure) {
  uint8_t src[16] = {1, 2, 3}, dst[16] = {};
  // The pointers are null and the size is zero as well, so this result settles that the pointer
  // check comes first.
  EXPECT_EQ(StatusNullPointer, zyliCopy_8u_C1R(nullptr, 16, nullptr, 16, ImageSize{0, 0}));
  EXPECT_EQ(StatusNullPointer, zyliCopy_8u_C1R(src, 16, nullptr, 16, ImageSize{0, 1}));
  EXPECT_EQ(StatusNullPointer, zyliCopy_32f_C1R(nullptr, 16, reinterpret_cast<float*>(dst), 16,
                                                ImageSize{0, 1}));
  EXPECT_EQ(StatusBadSize, zyliCopy_8u_C1R(src, 16, dst, 16, ImageSize{0, 1}));
  EXPECT_EQ(StatusBadSize, zyliCopy_16s_C1R(reinterpret_cast<const int16_t*>(src), 16,
                                            reinterpret_cast<int16_t*>(dst), 16, ImageSize{4, 0}));
  EXPECT_EQ(StatusBadSize, zyliCopy_16u_C1R(reinterpret_cast<const uint16_t*>(src), 16,
                                            reinterpret_cast<uint16_t*>(dst), 16, ImageSize{-1, 2}));
  for (uint8_t b : dst) EXPECT_EQ(0, b);
}

TEST(PlaneCopy, SixteenBitFormsAgree) {
  std::vector<uint16_t> src(40 * 3);
  // i = 34 gives 33218, beyond the int16 maximum, so the signed form also has to carry negative
  // samples.
  for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint16_t>(i * 977);
  // A step of 80 bytes is 40 samples, so the final comparison also takes in the 3 samples per row
  // beyond the width of 37.
  std::vector<uint16_t> a(40 * 3, 1), b(40 * 3, 1);
  ASSERT_EQ(StatusOk, zyliCopy_16u_C1R(src.data(), 80, a.data(), 80, ImageSize{37, 3}));
  ASSERT_EQ(StatusOk, zyliCopy_16s_C1R(reinterpret_cast<const int16_t*>(src.data()), 80,
                                       reinterpret_cast<int16_t*>(b.data()), 80, ImageSize{37, 3}));
  EXPECT_EQ(a, b);
}

}  // namespace
