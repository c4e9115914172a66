// Catmull-Rom remap, the 32f and 64f drivers: against the clamped-window
// reference over random maps, regions and placements; whole-number positions
// and constant images.
#include <gtest/gtest.h>

#include "tests/planar/remap/remap_point_check.h"

namespace {

using namespace remap_point_test;

template <class C>
class CatmullRomRemapFloat : public ::testing::Test {};
TYPED_TEST_SUITE(CatmullRomRemapFloat, FloatRemapCases);

// Positions inside, on and across the box; whole and partial regions
// (a partial region's windows read the image beyond it), sources 4 pixels
// wide or high, where only integer part 1 has an interior window.
TYPED_TEST(CatmullRomRemapFloat, MatchesTheClampedWindowReference) {
  RandomRemaps<typename TypeParam::Sample, typename TypeParam::Layout>(
      Kernel::kCatmullRom, InterCatmullRom, 31,
      {{{13, 11}, {0, 0, 13, 11}}, {{13, 11}, {3, 2, 7, 6}}, {{13, 11}, {11, 9, 5, 5}},
       {{4, 4}, {0, 0, 4, 4}},     {{4, 9}, {1, 0, 3, 9}},     {{9, 5}, {1, 0, 100, 100}}});
}

TYPED_TEST(CatmullRomRemapFloat, WholeNumbersAndConstantsAreReproduced) {
  WholeNumbersAndConstants<typename TypeParam::Sample, typename TypeParam::Layout>(
      Kernel::kCatmullRom, InterCatmullRom);
}

}  // namespace
