// Cubic warp through the driver, 8u samples in every layout.
#include <gtest/gtest.h>

#include <cstdint>

#include "tests/planar/warp/warp_cubic_checks.h"
#include "tests/planar/warp/warp_harness.h"

namespace {

template <class Case>
class WarpCubic8u : public warp_test::NoLeaks {};
TYPED_TEST_SUITE(WarpCubic8u, warp_test::WarpCasesOf<uint8_t>);

TYPED_TEST(WarpCubic8u, RandomWarpsMatchTheDoubleReference) {
  warp_cubic_test::RandomWarpsMatchTheDoubleReference<TypeParam>();
}
// No tolerance for 8u: even the last two columns and rows must equal the source exactly.
TYPED_TEST(WarpCubic8u, IdentityReproducesTheSource) {
  warp_cubic_test::IdentityReproducesTheSource<TypeParam>();
}
// A written pixel that happens to equal the fill 0x5A counts as unwritten; 6 of the 9 diagonal
// pixels must differ from it.
TYPED_TEST(WarpCubic8u, TinyScaleShearsStayInsideTheSource) {
  warp_cubic_test::TinyScaleShearsStayInsideTheSource<TypeParam>();
}

}  // namespace
