// Lanczos-3 point interpolators: the support, the normalisation and worked values.
#include "planar/interp/lanczos3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/planar/support/point_harness.h"

namespace {

using planar::Lanczos3;
using point_harness::CallForm;
using point_harness::Form;
using point_harness::FormName;
using point_harness::TestImage;
using point_harness::kAllForms;

TEST(Lanczos3Weights, SupportIsOpen) {
  double w[6];
  // fx = -2: distances -2 .. 3; the tap at 3 lies outside, the tap at 0 has 1.
  Lanczos3::Weights(-2.0f, w);
  EXPECT_EQ(w[5], 0.0);
  EXPECT_EQ(w[2], 1.0);
  for (int k : {0, 1, 3, 4}) EXPECT_LT(std::fabs(w[k]), 1e-16) << k;
  // fx = -3: distances -3 .. 2; the tap at -3 lies outside, the point on tap 3.
  Lanczos3::Weights(-3.0, w);
  EXPECT_EQ(w[0], 0.0);
  EXPECT_EQ(w[3], 1.0);
  // Inside the support every weight takes part and the sum is 1.
  Lanczos3::Weights(-2.5f, w);
  double sum = 0;
  for (int k = 0; k < 6; ++k) {
    EXPECT_NE(w[k], 0.0) << k;
    sum += w[k];
  }
  EXPECT_NEAR(sum, 1.0, 1e-15);
  EXPECT_EQ(w[2], w[3]);  // symmetric about the point
}

template <class T>
T RowWindowValue(Form form, const std::vector<double>& row, float fx, float fy) {
  TestImage<T> img(6, 6, 1);
  for (int32_t y = 0; y < 6; ++y)
    for (int32_t x = 0; x < 6; ++x) img.set(x, y, 0, static_cast<T>(row[x]));
  const int32_t X[6] = {0, 1, 2, 3, 4, 5}, Y[6] = {0, 1, 2, 3, 4, 5};
  T out[4] = {};
  CallForm<Lanczos3, T>(form, img, X, Y, fx, fy, 1, out);
  return out[0];
}

TEST(Lanczos3Point, WorkedValues8u) {
  for (Form form : kAllForms) {
    // v is about 283.4 and -28.4.
    EXPECT_EQ(RowWindowValue<uint8_t>(form, {0, 0, 255, 255, 255, 255}, -2.5f, -2.0f), 255)
        << FormName(form);
    EXPECT_EQ(RowWindowValue<uint8_t>(form, {255, 255, 0, 0, 0, 0}, -2.5f, -2.0f), 0)
        << FormName(form);
  }
}

// fx = fy = -2 picks tap (2, 2) exactly for the integer types.
template <class T>
void ExpectPicksColumnTwo() {
  std::mt19937 rng(5);
  TestImage<T> img(6, 6, 1);
  img.Fill(rng);
  const int32_t X[6] = {0, 1, 2, 3, 4, 5}, Y[6] = {0, 1, 2, 3, 4, 5};
  for (Form form : kAllForms) {
    T out[4] = {};
    CallForm<Lanczos3, T>(form, img, X, Y, -2.0f, -2.0f, 1, out);
    EXPECT_EQ(out[0], img.get(2, 2, 0)) << FormName(form);
  }
}

TEST(Lanczos3Point, WholePositionPicksTheTap) {
  ExpectPicksColumnTwo<uint8_t>();
  ExpectPicksColumnTwo<uint16_t>();
  ExpectPicksColumnTwo<int16_t>();
}

}  // namespace

namespace {

// The named members, called as the kernels call them: rows [0, 0, 255, 255,
// 255, 255] at fx = -2.5, fy = -2 saturate to 255.
TEST(Lanczos3Point, NamedMembers8u) {
  uint8_t window[6][6];
  for (auto& row : window)
    for (int k = 0; k < 6; ++k) row[k] = k < 2 ? 0 : 255;
  const int32_t step = sizeof window[0];
  const int32_t xList[6] = {0, 1, 2, 3, 4, 5}, yList[6] = {5, 1, 1, 1, 1, 1};
  const uint8_t* planes[1] = {&window[0][0]};
  uint8_t out[2] = {1, 1};
  uint8_t* rows[1] = {out + 1};
  ownpi_dInterPoint_L3_Pixel_8u(&window[0][0], step, 1, out, 1, -2.5f, -2.0f);
  EXPECT_EQ(out[0], 255);
  out[0] = 1;
  ownpi_dInterPoint_L3_PixelB_8u(&window[0][0], step, 1, out, 1, -2.5f, -2.0f, xList, yList);
  EXPECT_EQ(out[0], 255);
  ownpi_dInterPoint_L3_Plane_8u(planes, step, 0, rows, 0, 1, -2.5f, -2.0f);
  EXPECT_EQ(out[1], 255);
  out[1] = 1;
  ownpi_dInterPoint_L3_PlaneB_8u(planes, step, 0, rows, 0, 1, -2.5f, -2.0f, xList, yList);
  EXPECT_EQ(out[1], 255);
}

}  // namespace
