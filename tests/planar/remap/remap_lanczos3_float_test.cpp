// Lanczos-3 remap, the 32f and 64f drivers: against the clamped-window
// reference over random maps, regions and placements; whole-number positions
// and constant images.
#include <gtest/gtest.h>

#include "tests/planar/remap/remap_point_check.h"

namespace {

using namespace remap_point_test;

template <class C>
class Lanczos3RemapFloat : public ::testing::Test {};
TYPED_TEST_SUITE(Lanczos3RemapFloat, FloatRemapCases);

// Positions inside, on and across the box; whole and partial regions
// (a partial region's windows read the image beyond it), sources of 6
// pixels a side (the driver keeps Lanczos-3 there; only integer part 2 has
// an interior window).
TYPED_TEST(Lanczos3RemapFloat, MatchesTheClampedWindowReference) {
  RandomRemaps<typename TypeParam::Sample, typename TypeParam::Layout>(
      Kernel::kLanczos3, InterLanczos3, 41,
      {{{13, 11}, {0, 0, 13, 11}}, {{13, 11}, {3, 2, 7, 6}}, {{13, 11}, {11, 9, 5, 5}},
       {{6, 6}, {0, 0, 6, 6}},     {{6, 10}, {2, 1, 3, 9}},    {{8, 7}, {1, 0, 100, 100}}});
}

TYPED_TEST(Lanczos3RemapFloat, WholeNumbersAndConstantsAreReproduced) {
  WholeNumbersAndConstants<typename TypeParam::Sample, typename TypeParam::Layout>(
      Kernel::kLanczos3, InterLanczos3);
}

}  // namespace
