// Rules the volume drivers share: accepted modes, the source box, the mode
// adaptation to small volumes and the byte-to-element step.
#include <gtest/gtest.h>

#include <cstdint>

#include "volume/transform/volume_box.h"

namespace {

// Pins the helpers that turn a caller's sizes, regions, modes and byte steps into what the volume
// code works with. Each test feeds literal arguments to one helper and compares the result with
// literals, so the tests share no state and can run in any order.
TEST(VolumeBox, AcceptsExactlyTheSixVolumeModes) {
  for (int32_t mode : {1, 2, 4, 5, 6, 7}) EXPECT_TRUE(IsVolumeMode(mode)) << mode;
  for (int32_t mode : {0, 3, 8, 16, -1, int32_t(InterSmoothEdge), InterSmoothEdge | 4})
    EXPECT_FALSE(IsVolumeMode(mode)) << mode;
}

TEST(VolumeBox, RegionIsCutAtItsFarSideOnly) {
  // Bounds are inclusive: x would end at 90 + 50 - 1 = 139 and is cut to 99, while a depth of 1
  // gives z0 == z1.
  const VolumeBox b = VolumeSourceBox(VolumeSize{100, 60, 20}, Cuboid{90, 0, 5, 50, 60, 1});
  EXPECT_EQ(90, b.x0);
  EXPECT_EQ(99, b.x1);
  EXPECT_EQ(0, b.y0);
  EXPECT_EQ(59, b.y1);
  EXPECT_EQ(5, b.z0);
  EXPECT_EQ(5, b.z1);
  // Extents up to INT32_MAX do not wrap.
  const VolumeBox w =
      VolumeSourceBox(VolumeSize{10, 10, 10}, Cuboid{3, 4, 5, INT32_MAX, INT32_MAX, INT32_MAX});
  EXPECT_EQ(9, w.x1);
  EXPECT_EQ(9, w.y1);
  EXPECT_EQ(9, w.z1);
}

TEST(VolumeBox, ModesAdaptToTheVolumeSize) {
  struct Case {
    VolumeSize size;
    int32_t mode, want;
  };
  // The smallest axis decides, whichever it is: 1 voxel forces nearest, 2 or 3 turn a cubic mode
  // into linear, 4 keep it. A mode is never raised, so nearest stays nearest.
  const Case cases[] = {
      {{3, 100, 100}, InterCatmullRom, InterLinear}, {{100, 100, 3}, InterCubic, InterLinear},
      {{100, 3, 100}, InterBSpline, InterLinear},    {{4, 4, 4}, InterBCCubic, InterBCCubic},
      {{1, 100, 100}, InterLinear, InterNearest},    {{100, 1, 100}, InterCubic, InterNearest},
      {{2, 2, 2}, InterLinear, InterLinear},         {{2, 2, 2}, InterCubic, InterLinear},
      {{3, 3, 3}, InterNearest, InterNearest},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.want, AdaptVolumeMode(c.size, c.mode))
        << c.size.width << "x" << c.size.height << "x" << c.size.depth << " mode " << c.mode;
}

TEST(VolumeBox, ElementStepRoundsTowardMinusInfinity) {
  EXPECT_EQ(100, VolumeElementStep<uint16_t>(201));
  // -201 / 2 is -100.5; plain integer division would truncate it to -100.
  EXPECT_EQ(-101, VolumeElementStep<uint16_t>(-201));
  EXPECT_EQ(-100, VolumeElementStep<uint16_t>(-200));
  EXPECT_EQ(50, VolumeElementStep<float>(203));
  EXPECT_EQ(-51, VolumeElementStep<float>(-201));
  EXPECT_EQ(0, VolumeElementStep<float>(0));
  EXPECT_EQ(-7, VolumeElementStep<uint8_t>(-7));
  EXPECT_EQ(INT32_MIN / 4, VolumeElementStep<float>(INT32_MIN));
  EXPECT_EQ(INT32_MAX / 4, VolumeElementStep<float>(INT32_MAX));
}

TEST(VolumeBox, TypeIndexOrdersTheTableRows) {
  EXPECT_EQ(0, VolumeTypeIndex<uint8_t>);
  EXPECT_EQ(1, VolumeTypeIndex<uint16_t>);
  EXPECT_EQ(2, VolumeTypeIndex<float>);
}

}  // namespace
