// Layouts as properties: an interleaved remap equals one C1 remap per written
// channel (alpha untouched), and a planar remap equals the interleaved one
// de-interleaved. Nearest for every type; bilinear where all layouts share one
// arithmetic form (8u, 16s, 64f).
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "tests/planar/support/remap_harness.h"

namespace {

using namespace planar_test;

// Element c of every pixel as a one-channel image (or one plane).
template <class T, class L>
TestImage<T, C1> Channel(const TestImage<T, L>& img, int c) {
  TestImage<T, C1> out(img.width(), img.height());
  out.Fill([&](int x, int y, int) { return img.at(x, y, c); });
  return out;
}

// Planes 0 .. P - 1 of a planar image from channels 0 .. P - 1 of an interleaved one.
template <class P, class T, class L>
TestImage<T, P> Planes(const TestImage<T, L>& img) {
  TestImage<T, P> out(img.width(), img.height());
  out.Fill([&](int x, int y, int c) { return img.at(x, y, c); });
  return out;
}

template <class T>
class RemapLayouts : public ::testing::Test {};
using SampleTypes = ::testing::Types<uint8_t, uint16_t, int16_t, float, double>;
TYPED_TEST_SUITE(RemapLayouts, SampleTypes);

template <class T, class L>
void CheckInterleavedAgainstC1(int32_t mode, std::mt19937& rng) {
  using M = RemapMapOf<T>;
  TestImage<T, L> src(9, 7);
  FillPattern(src, 8);
  const ImageRect roi{1, 0, 7, 7};
  CoordinateMaps<M> maps(9, 4);
  FillMixedPositions(maps, RemapClip(src.size(), roi), src.size(), rng);
  TestImage<T, L> dst(9, 4);
  FillPattern(dst, 9);
  const TestImage<T, L> before(dst);
  ASSERT_EQ(StatusOk, Remap(src, roi, maps, dst, mode));
  for (int c = 0; c < L::kStride; ++c) {
    TestImage<T, C1> one = Channel(before, c);
    if (c < L::kWritten) {
      ASSERT_EQ(StatusOk, Remap(Channel(src, c), roi, maps, one, mode));
    }
    EXPECT_TRUE(SameImage(one, Channel(dst, c))) << "channel " << c << " of " << L::kStride;
  }
}

template <class P, class T, class L>
void CheckPlanarAgainstInterleaved(int32_t mode, std::mt19937& rng) {
  using M = RemapMapOf<T>;
  TestImage<T, L> src(9, 7);
  FillPattern(src, 10);
  const ImageRect roi{0, 2, 9, 4};
  CoordinateMaps<M> maps(7, 5);
  FillMixedPositions(maps, RemapClip(src.size(), roi), src.size(), rng);
  TestImage<T, L> dst(7, 5);
  FillPattern(dst, 11);
  TestImage<T, P> planar = Planes<P>(dst);
  ASSERT_EQ(StatusOk, Remap(src, roi, maps, dst, mode));
  ASSERT_EQ(StatusOk, Remap(Planes<P>(src), roi, maps, planar, mode));
  EXPECT_TRUE(SameImage(Planes<P>(dst), planar));
}

TYPED_TEST(RemapLayouts, InterleavedAndPlanarLayoutsAreChannelwiseRemaps) {
  using T = TypeParam;
  std::mt19937 rng(17);
  std::vector<int32_t> modes = {InterNearest};
  if (!std::is_same_v<T, uint16_t> && !std::is_same_v<T, float>) modes.push_back(InterLinear);
  for (int32_t mode : modes) {
    CheckInterleavedAgainstC1<T, C3>(mode, rng);
    CheckInterleavedAgainstC1<T, AC4>(mode, rng);
    CheckInterleavedAgainstC1<T, C4>(mode, rng);
    CheckPlanarAgainstInterleaved<P3, T, C3>(mode, rng);
    CheckPlanarAgainstInterleaved<P4, T, C4>(mode, rng);
  }
}

// 16u and 32f: the planar and the other interleaved layouts share the lerp
// form, so P3 still equals C3 de-interleaved under bilinear.
TEST(RemapLayoutsLerp, PlanarEqualsInterleavedForTheLerpForm) {
  std::mt19937 rng(19);
  CheckPlanarAgainstInterleaved<P3, uint16_t, C3>(InterLinear, rng);
  CheckPlanarAgainstInterleaved<P4, float, C4>(InterLinear, rng);
}

}  // namespace
