// Smooth-edge remap, every family through the drivers for the 32f and 64f samples in
// all six layouts: random sources and maps across the box, its band and
// beyond, each pixel judged against the double reference; and where the
// family shares its inside path with the plain kernel (C and L for 64f), the
// inside values equal the plain kernel's bit for bit.
#include <gtest/gtest.h>

#include <cstdint>

#include "tests/planar/remap_smooth/smooth_check.h"

namespace {

using namespace smooth_test;

template <class C>
class SmoothTypesFloat : public ::testing::Test {};
using Cases = ::testing::Types<Case<float, C1>,
                               Case<float, C3>,
                               Case<float, AC4>,
                               Case<float, P3>,
                               Case<float, C4>,
                               Case<float, P4>,
                               Case<double, C1>,
                               Case<double, C3>,
                               Case<double, AC4>,
                               Case<double, P3>,
                               Case<double, C4>,
                               Case<double, P4>>;
TYPED_TEST_SUITE(SmoothTypesFloat, Cases);

TYPED_TEST(SmoothTypesFloat, EveryFamilyMatchesTheReference) {
  using T = typename TypeParam::Sample;
  using L = typename TypeParam::Layout;
  int seed = 100;
  for (int32_t mode : {InterNearest, InterLinear, InterCubic, InterCatmullRom, InterLanczos3})
    RandomSmoothRemaps<T, L>(mode, seed++);
}

// 64f shares the cubic and bilinear inside paths with the plain kernels; the
// plain 32f kernels use the row interpolators, which differ.
TYPED_TEST(SmoothTypesFloat, InsideEqualsThePlainKernelWhereThePathIsShared) {
  using T = typename TypeParam::Sample;
  using L = typename TypeParam::Layout;
  if constexpr (std::is_same_v<T, double>) {
    SameInsideAsPlain<T, L>(InterCubic, 7);
    SameInsideAsPlain<T, L>(InterLinear, 8);
  }
}

}  // namespace
