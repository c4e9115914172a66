// Smooth-edge remap, every family through the drivers for the 32f and 64f samples in
// all six layouts (smooth_check.h): random sources and maps across the box,
// its band and beyond, each pixel judged against the double reference; and
// where the family shares its inside path with the plain kernel (CR and L3,
// and C and L for 64f), inside values equal to the plain kernel's bit for bit. The types are
// split over two files to keep each light to compile.
#include <gtest/gtest.h>

#include <cstdint>

#include "tests/planar/remap_smooth/smooth_check.h"

namespace {

using namespace smooth_test;

template <class C>
class SmoothTypesFloat : public ::testing::Test {};
using Cases = ::testing::Types<Case<float, C1>, Case<float, C3>, Case<float, AC4>, Case<float, P3>,
                               Case<float, C4>, Case<float, P4>, Case<double, C1>, Case<double, C3>,
                               Case<double, AC4>, Case<double, P3>, Case<double, C4>,
                               Case<double, P4>>;
TYPED_TEST_SUITE(SmoothTypesFloat, Cases);

TYPED_TEST(SmoothTypesFloat, EveryFamilyMatchesTheReference) {
  AllFamiliesMatchTheReference<typename TypeParam::Sample, typename TypeParam::Layout>();
}

TYPED_TEST(SmoothTypesFloat, InsideEqualsThePlainKernelWhereThePathIsShared) {
  SharedInsidePathsEqualThePlainKernels<typename TypeParam::Sample, typename TypeParam::Layout>();
}

}  // namespace
