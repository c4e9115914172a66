// Result conversion of the point interpolators, one table per sample type.
#include "planar/interp/convert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// One input and the exact result expected; the double goes in unrounded, so each row fixes both
// rounding and saturation.
template <class T>
struct Case {
  double v;
  T want;
};

TEST(PointConvert, Unsigned8) {
  // 254.5 must give 255, which rounding half to even would make 254. Inputs as large as 1e300 need
  // limiting before the integer cast, since casting an out-of-range double is undefined.
  const Case<uint8_t> cases[] = {{270.9375, 255}, {255.2, 255}, {254.5, 255}, {254.49, 254},
                                 {127.5, 128},    {-15.9375, 0}, {-0.3, 0},   {-0.0, 0},
                                 {0.49999, 0},    {1e300, 255},  {-1e300, 0}};
  for (const auto& c : cases) EXPECT_EQ(planar::ConvertPoint<uint8_t>(c.v), c.want) << c.v;
}

TEST(PointConvert, Unsigned16) {
  const Case<uint16_t> cases[] = {{65535.4, 65535}, {65535.0001, 65535}, {65534.5, 65535},
                                  {2.5, 3},         {3.5, 4},            {-0.3, 0},
                                  {-70000.0, 0},    {1e20, 65535}};
  for (const auto& c : cases) EXPECT_EQ(planar::ConvertPoint<uint16_t>(c.v), c.want) << c.v;
}

TEST(PointConvert, Signed16HalfAwayFromZero) {
  // Negative halves move away from zero: -2.5 gives -3, where floor(v + 0.5) would give -2.
  const Case<int16_t> cases[] = {{-49.5, -50},       {-2.5, -3},         {2.5, 3},
                                 {-0.4, 0},          {0.4, 0},           {-0.0, 0},
                                 {32767.4, 32767},   {32767.0001, 32767}, {40000.0, 32767},
                                 {-32768.4, -32768}, {-32767.5, -32768}, {-40000.0, -32768},
                                 {-5.0, -5}};
  for (const auto& c : cases) EXPECT_EQ(planar::ConvertPoint<int16_t>(c.v), c.want) << c.v;
}

// Exposes the sign of zero, which == cannot, as -0.0f == 0.0f.
uint32_t Bits(float f) {
  uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

TEST(PointConvert, Float32FlushesTinyMagnitudesToPositiveZero) {
  const double smallestNormal = std::ldexp(1.0, -126);
  EXPECT_EQ(Bits(planar::ConvertPoint<float>(-1e-39)), 0u);
  EXPECT_EQ(Bits(planar::ConvertPoint<float>(1e-39)), 0u);
  EXPECT_EQ(Bits(planar::ConvertPoint<float>(-0.0)), 0u);
  // The largest double below 2^-126 would round up to 2^-126 as a float, so the flush has to be
  // decided on the double, before narrowing.
  EXPECT_EQ(Bits(planar::ConvertPoint<float>(std::nextafter(smallestNormal, 0.0))), 0u);
  EXPECT_EQ(planar::ConvertPoint<float>(smallestNormal), std::numeric_limits<float>::min());
  EXPECT_EQ(planar::ConvertPoint<float>(-smallestNormal), -std::numeric_limits<float>::min());
  EXPECT_EQ(planar::ConvertPoint<float>(2e-38), static_cast<float>(2e-38));
  EXPECT_EQ(planar::ConvertPoint<float>(1.0 + 1e-9), 1.0f);  // rounds to nearest
  // Unlike the integer types, overflow becomes infinity instead of saturating.
  EXPECT_EQ(planar::ConvertPoint<float>(1e39), std::numeric_limits<float>::infinity());
  EXPECT_TRUE(std::isnan(planar::ConvertPoint<float>(std::nan(""))));
}

TEST(PointConvert, Float64Unchanged) {
  // The subnormal -1e-320 and the sign of -0.0 must survive, hence the bytewise comparison below.
  for (double v : {-1e-320, 1e300, -0.0, 0.1, -49.5}) {
    const double got = planar::ConvertPoint<double>(v);
    EXPECT_EQ(std::memcmp(&got, &v, sizeof v), 0) << v;
  }
}

}  // namespace
