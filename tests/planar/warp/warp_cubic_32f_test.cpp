// Cubic warp through the driver, 32f samples in every layout.
#include <gtest/gtest.h>

#include <cstdint>

#include "tests/planar/warp/warp_cubic_checks.h"
#include "tests/planar/warp/warp_harness.h"

namespace {

template <class Case>
class WarpCubic32f : public warp_test::NoLeaks {};
TYPED_TEST_SUITE(WarpCubic32f, warp_test::WarpCasesOf<float>);

// A failed ASSERT in the shared body returns from that body alone, so code added after the call
// would still run.
TYPED_TEST(WarpCubic32f, RandomWarpsMatchTheDoubleReference) {
  warp_cubic_test::RandomWarpsMatchTheDoubleReference<TypeParam>();
}
// Columns 7 and 8 and rows 5 and 6 of the 9 x 7 plane may be off by 2e-5; the rest match exactly.
TYPED_TEST(WarpCubic32f, IdentityReproducesTheSource) {
  warp_cubic_test::IdentityReproducesTheSource<TypeParam>();
}
TYPED_TEST(WarpCubic32f, TinyScaleShearsStayInsideTheSource) {
  warp_cubic_test::TinyScaleShearsStayInsideTheSource<TypeParam>();
}

}  // namespace
