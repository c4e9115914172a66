// Smooth-edge remap, every family through the drivers for the 8u, 16u and 16s samples in
// all six layouts (smooth_check.h): random sources and maps across the box,
// its band and beyond, each pixel judged against the double reference; and
// where the family shares its inside path with the plain kernel (CR and L3,
// and C and L for 16s), inside values equal to the plain kernel's bit for bit. The types are
// split over two files to keep each light to compile.
#include <gtest/gtest.h>

#include <cstdint>

#include "tests/planar/remap_smooth/smooth_check.h"

namespace {

using namespace smooth_test;

template <class C>
class SmoothTypesInt : public ::testing::Test {};
using Cases = ::testing::Types<Case<uint8_t, C1>, Case<uint8_t, C3>, Case<uint8_t, AC4>,
                               Case<uint8_t, P3>, Case<uint8_t, C4>, Case<uint8_t, P4>,
                               Case<uint16_t, C1>, Case<uint16_t, C3>, Case<uint16_t, AC4>,
                               Case<uint16_t, P3>, Case<uint16_t, C4>, Case<uint16_t, P4>,
                               Case<int16_t, C1>, Case<int16_t, C3>, Case<int16_t, AC4>,
                               Case<int16_t, P3>, Case<int16_t, C4>, Case<int16_t, P4>>;
TYPED_TEST_SUITE(SmoothTypesInt, Cases);

TYPED_TEST(SmoothTypesInt, EveryFamilyMatchesTheReference) {
  AllFamiliesMatchTheReference<typename TypeParam::Sample, typename TypeParam::Layout>();
}

TYPED_TEST(SmoothTypesInt, InsideEqualsThePlainKernelWhereThePathIsShared) {
  SharedInsidePathsEqualThePlainKernels<typename TypeParam::Sample, typename TypeParam::Layout>();
}

}  // namespace
