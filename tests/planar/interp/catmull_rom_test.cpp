// Catmull-Rom point interpolators: exact weights and worked values.
#include "planar/interp/catmull_rom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "tests/planar/support/point_harness.h"

namespace {

using planar::CatmullRom;
using point_harness::CallForm;
using point_harness::Form;
using point_harness::FormName;
using point_harness::TestImage;
using point_harness::kAllForms;

// Runs float and double arguments through exact comparison. At 0 the curve passes through the
// second tap; at 0.5 the weights are -1/16, 9/16, 9/16, -1/16, which sum to 1 and are exact in
// binary.
TEST(CatmullRomWeights, ExactAtZeroAndHalf) {
  double w[4];
  CatmullRom::Weights(0.0f, w);
  EXPECT_EQ(std::vector<double>(w, w + 4), (std::vector<double>{0, 1, 0, 0}));
  CatmullRom::Weights(0.0, w);
  EXPECT_EQ(std::vector<double>(w, w + 4), (std::vector<double>{0, 1, 0, 0}));
  CatmullRom::Weights(0.5f, w);
  EXPECT_EQ(std::vector<double>(w, w + 4), (std::vector<double>{-0.0625, 0.5625, 0.5625, -0.0625}));
  CatmullRom::Weights(0.5, w);
  EXPECT_EQ(std::vector<double>(w, w + 4), (std::vector<double>{-0.0625, 0.5625, 0.5625, -0.0625}));
}

// Every row of a 4 x 4 window holds `row`; fx = 0.5, fy = 0.
template <class T>
T RowWindowValue(Form form, const std::vector<double>& row) {
  TestImage<T> img(4, 4, 1);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 4; ++x) img.set(x, y, 0, static_cast<T>(row[x]));
  // Identity lists: entry k names column or row k, so the forms that use lists and those that do
  // not see the same window.
  const int32_t X[4] = {0, 1, 2, 3}, Y[4] = {0, 1, 2, 3};
  T out[4] = {};
  CallForm<CatmullRom, T>(form, img, X, Y, 0.5f, 0.0f, 1, out);
  return out[0];
}

TEST(CatmullRomPoint, WorkedValues8u) {
  struct Case {
    std::vector<double> row;
    uint8_t want;
  };
  // At 0.5 the first row gives 255 * (0.5625 + 0.5625 - 0.0625) = 270.9375, above the range, and
  // the second 255 * -0.0625, below it. Both must clamp, since keeping the low 8 bits would wrap
  // them.
  const Case cases[] = {{{0, 255, 255, 255}, 255},  // v = 270.9375 saturates
                        {{255, 0, 0, 0}, 0},        // v = -15.9375
                        {{0, 0, 255, 255}, 128}};   // v = 127.5 rounds up
  for (Form form : kAllForms)
    for (const auto& c : cases)
      EXPECT_EQ(RowWindowValue<uint8_t>(form, c.row), c.want) << FormName(form) << " " << c.row[0];
}

TEST(CatmullRomPoint, WorkedValues16s) {
  for (Form form : kAllForms) {
    // -44 * 1.125 = -49.5 must become -50; truncation, or adding 0.5 and taking the floor, would
    // give -49.
    EXPECT_EQ(RowWindowValue<int16_t>(form, {0, -44, -44, 0}), -50) << FormName(form);  // -49.5
    // The weights sum to 1, so a constant window returns its own value.
    EXPECT_EQ(RowWindowValue<int16_t>(form, {-5, -5, -5, -5}), -5) << FormName(form);
  }
}

uint32_t Bits(float f) {
  uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

TEST(CatmullRomPoint, Float32TinyResultsArePositiveZero) {
  // Row [0, -1e-39 / 0.5625 / 2, ..]: tiny negative results flush to +0.0.
  for (Form form : kAllForms) {
    // The two middle weights add up to 1.125, so the blend is about -1e-39, below the smallest
    // normal float of about 1.18e-38. Comparing bits matters because -0.0 == 0.0 would hide a kept
    // sign.
    const double t = -1e-39 / 1.125;
    EXPECT_EQ(Bits(RowWindowValue<float>(form, {0, t, t, 0})), 0u) << FormName(form);
    // Here both the taps, about 1.78e-38, and the result, about 2e-38, are normal floats and must
    // survive.
    const double n = 2e-38 / 1.125;
    const float got = RowWindowValue<float>(form, {0, n, n, 0});
    // The expected value starts from the tap as rounded to float, which is what the image stores,
    // then multiplies in double and rounds once.
    EXPECT_EQ(got, static_cast<float>(1.125 * double(static_cast<float>(n)))) << FormName(form);
    EXPECT_GT(got, 1.9e-38f);
  }
}

// A vertical fraction: every column holds `col`; fx = 0, fy = 0.5.
TEST(CatmullRomPoint, VerticalFraction) {
  TestImage<uint8_t> img(4, 4, 1);
  // Rows 2 and 3 contribute 255 * (0.5625 - 0.0625) = 127.5, which is stored as 128, as in the
  // horizontal case.
  const uint8_t col[4] = {0, 0, 255, 255};
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 4; ++x) img.set(x, y, 0, col[y]);
  const int32_t X[4] = {0, 1, 2, 3}, Y[4] = {0, 1, 2, 3};
  for (Form form : kAllForms) {
    uint8_t out[4] = {};
    CallForm<CatmullRom, uint8_t>(form, img, X, Y, 0.0f, 0.5f, 1, out);
    EXPECT_EQ(out[0], 128) << FormName(form);
  }
}

// The relative lists of a window at the bottom-left corner of a 5 x 5 image:
// fx = fy = 0 picks tap (1, 1), which is column 0, row 4.
TEST(CatmullRomPoint, EdgeListsPickTheClampedTap) {
  TestImage<uint8_t> img(5, 5, 1);
  for (int32_t y = 0; y < 5; ++y)
    for (int32_t x = 0; x < 5; ++x) img.set(x, y, 0, static_cast<uint8_t>(10 * y + x));
  // Repeated entries stand for taps beyond the edge: column -1 becomes 0 and row 5 becomes 4. Tap
  // (1, 1) reads X[1] = 0 and Y[1] = 4, where the pixel is 10 * 4 + 0 = 40.
  const int32_t X[4] = {0, 0, 1, 2}, Y[4] = {3, 4, 4, 4};
  for (Form form : {Form::kPixelB, Form::kPlaneB}) {
    uint8_t out[4] = {};
    CallForm<CatmullRom, uint8_t>(form, img, X, Y, 0.0f, 0.0f, 1, out);
    EXPECT_EQ(out[0], 40) << FormName(form);
  }
}

}  // namespace

namespace {

// The named members, called as the kernels call them: rows [0, -44, -44, 0],
// fx = 0.5, fy = 0 give -49.5, stored as -50.
TEST(CatmullRomPoint, NamedMembers16s) {
  int16_t window[4][4];
  for (auto& row : window) {
    row[0] = 0;
    row[1] = -44;
    row[2] = -44;
    row[3] = 0;
  }
  // The step is a distance in bytes: four int16_t make 8.
  const int32_t step = sizeof window[0];
  // All rows are alike, so the order in yList does not affect the result; xList keeps the columns
  // in place.
  const int32_t xList[4] = {0, 1, 2, 3}, yList[4] = {3, 1, 1, 1};
  const int16_t* planes[1] = {&window[0][0]};
  int16_t out[2] = {1, 1};
  // The plane members write through this pointer into out[1], while the pixel members write
  // out[0].
  int16_t* rows[1] = {out + 1};
  ownpi_dInterPoint_CR_Pixel_16s(&window[0][0], step, 1, out, 1, 0.5f, 0.0f);
  EXPECT_EQ(out[0], -50);
  // Resets the element so that the -50 of the call before cannot pass for a result of the next
  // one.
  out[0] = 1;
  ownpi_dInterPoint_CR_PixelB_16s(&window[0][0], step, 1, out, 1, 0.5f, 0.0f, xList, yList);
  EXPECT_EQ(out[0], -50);
  ownpi_dInterPoint_CR_Plane_16s(planes, step, 0, rows, 0, 1, 0.5f, 0.0f);
  EXPECT_EQ(out[1], -50);
  out[1] = 1;
  ownpi_dInterPoint_CR_PlaneB_16s(planes, step, 0, rows, 0, 1, 0.5f, 0.0f, xList, yList);
  EXPECT_EQ(out[1], -50);
}

}  // namespace
