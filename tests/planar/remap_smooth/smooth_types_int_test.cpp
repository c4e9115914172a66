// Smooth-edge remap, every family through the drivers for the 8u, 16u and 16s samples in
// all six layouts: random sources and maps across the box, its band and
// beyond, each pixel judged against the double reference; and where the
// family shares its inside path with the plain kernel (C and L for 16s), the
// inside values equal the plain kernel's bit for bit.
#include <gtest/gtest.h>

#include <cstdint>

#include "tests/planar/remap_smooth/smooth_check.h"

namespace {

using namespace smooth_test;

template <class C>
class SmoothTypesInt : public ::testing::Test {};
using Cases = ::testing::Types<Case<uint8_t, C1>,
                               Case<uint8_t, C3>,
                               Case<uint8_t, AC4>,
                               Case<uint8_t, P3>,
                               Case<uint8_t, C4>,
                               Case<uint8_t, P4>,
                               Case<uint16_t, C1>,
                               Case<uint16_t, C3>,
                               Case<uint16_t, AC4>,
                               Case<uint16_t, P3>,
                               Case<uint16_t, C4>,
                               Case<uint16_t, P4>,
                               Case<int16_t, C1>,
                               Case<int16_t, C3>,
                               Case<int16_t, AC4>,
                               Case<int16_t, P3>,
                               Case<int16_t, C4>,
                               Case<int16_t, P4>>;
TYPED_TEST_SUITE(SmoothTypesInt, Cases);

TYPED_TEST(SmoothTypesInt, EveryFamilyMatchesTheReference) {
  using T = typename TypeParam::Sample;
  using L = typename TypeParam::Layout;
  int seed = 100;
  for (int32_t mode : {InterNearest, InterLinear, InterCubic, InterCatmullRom, InterLanczos3})
    RandomSmoothRemaps<T, L>(mode, seed++);
}

// 16s shares the cubic and bilinear inside paths with the plain kernels; the
// plain 8u and 16u kernels use the row interpolators, which differ.
TYPED_TEST(SmoothTypesInt, InsideEqualsThePlainKernelWhereThePathIsShared) {
  using T = typename TypeParam::Sample;
  using L = typename TypeParam::Layout;
  if constexpr (std::is_same_v<T, int16_t>) {
    SameInsideAsPlain<T, L>(InterCubic, 7);
    SameInsideAsPlain<T, L>(InterLinear, 8);
  }
}

}  // namespace
