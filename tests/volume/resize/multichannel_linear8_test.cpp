/*
 * Checks the two passes of an 8-bit linear resize against their formulas in double precision. The
 * row pass blends a left and a right pixel with a packed weight pair into int16 values; the column
 * pass blends two such rows into 4-byte pixels, of which it writes three bytes. Random sweeps
 * cover run lengths 0 to 40 at several offsets and stop at the first mismatch. Two fixed tests
 * send full-scale white through each pass.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "tests/support/guarded.h"
#include "tests/volume/resize/row_run_support.h"
#include "volume/resize/multichannel_linear8.h"

namespace {

using row_test::InputRun;
using testing_support::Guarded;

// The left weight sits in the low half and the right weight in the high half. Going through
// uint16_t stops a negative w0 from spreading its sign into the upper half: (-1, 2) packs to
// 0x0002FFFF.
int32_t WeightEntry(int w0, int w1) {
  return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(w1)) << 16) |
                              static_cast<uint16_t>(w0));
}

// floor(num / 2^shift) clamped to [lo, hi], in double precision.
int32_t FloorShiftClamp(double num, int shift, double lo, double hi) {
  // floor rounds toward minus infinity, as an arithmetic right shift does: -1 with shift 8 gives
  // -1, not 0. Clamping comes before the cast so that the value fits int32_t.
  return static_cast<int32_t>(std::min(hi, std::max(lo, std::floor(num / std::ldexp(1.0, shift)))));
}

// Weight pairs: Q14 pairs {16384 - w, w} with their end points, and arbitrary
// int16 pairs whose sums leave the int16 range.
int32_t RandomWeight(std::mt19937& rng, bool q14) {
  if (!q14) return WeightEntry(static_cast<int16_t>(rng()), static_cast<int16_t>(rng()));
  static const int kEnds[] = {0, 1, 8192, 16383, 16384};
  // About a quarter of the draws take an end or middle value, which a plain draw from 16385 values
  // would seldom hit.
  const int w = (rng() % 4 == 0) ? kEnds[rng() % 5] : static_cast<int>(rng() % 16385);
  return WeightEntry(16384 - w, w);
}

struct RowRoutine {
  int channels;     // int16 written per pixel
  int pixelBytes;   // distance from the left pixel to the right one
};

void RunRow(const RowRoutine& r, const uint8_t* src, int32_t n, const int32_t* off, const int32_t* w,
            int16_t* out) {
  if (r.channels == 4)
    ownpi_RowLinear8px4(src, n, off, w, out);
  else
    ownpi_RowLinear8px(src, n, r.pixelBytes, off, w, out);
}

TEST(MultichannelLinear8, RowPassesMatchTheirFormula) {
  const RowRoutine routines[] = {{3, 3}, {3, 4}, {4, 4}};
  std::mt19937 rng(5);
  constexpr size_t kRowBytes = 97;
  for (const RowRoutine& r : routines)
    for (bool q14 : {true, false})
      for (int32_t n = 0; n <= 40; ++n)
        for (size_t outOff = 0; outOff < 16; outOff += 2) {
          InputRun src(kRowBytes, 0);
          row_test::FillRandom(src.data(), kRowBytes, rng);
          // The right pixel also has to end inside the row: with 3-byte pixels lastLeft is 97 - 6
          // = 91, so left is bytes 91 to 93 and right 94 to 96.
          const int32_t lastLeft = static_cast<int32_t>(kRowBytes) - 2 * r.pixelBytes;
          std::vector<int32_t> off(static_cast<size_t>(n)), w(static_cast<size_t>(n));
          for (int32_t k = 0; k < n; ++k) {
            // The last pixel reads up to the row's last byte.
            off[k] = (k == n - 1) ? lastLeft : static_cast<int32_t>(rng() % (lastLeft + 1));
            w[k] = RandomWeight(rng, q14);
          }
          const size_t count = static_cast<size_t>(n) * r.channels;
          Guarded<int16_t> out(count, outOff);
          std::vector<int16_t> expected(count);
          for (int32_t k = 0; k < n; ++k) {
            const uint8_t* left = src.data() + off[k];
            const uint8_t* right = left + r.pixelBytes;
            const double w0 = static_cast<int16_t>(w[k] & 0xFFFF), w1 = static_cast<int16_t>(w[k] >> 16);
            // Adding 128, half of 256, rounds to nearest. White under a Q14 pair gives 255 * 16384
            // + 128 = 4178048, and floor(4178048 / 256) = 16320. Only the arbitrary pairs can
            // reach the clamp.
            for (int c = 0; c < r.channels; ++c)
              expected[k * r.channels + c] = static_cast<int16_t>(
                  FloorShiftClamp(left[c] * w0 + right[c] * w1 + 128.0, 8, -32768.0, 32767.0));
          }
          RunRow(r, src.data(), n, off.data(), w.data(), out.data());
          // With no samples data() may be null, which memcmp does not allow even for length 0.
          const bool same = count == 0 || std::memcmp(expected.data(), out.data(), count * 2) == 0;
          if (!same || !out.GuardsIntact()) {
            ADD_FAILURE() << "channels " << r.channels << ", pixel bytes " << r.pixelBytes << ", n " << n
                          << ", out offset " << outOff << (q14 ? ", Q14 weights" : ", any weights");
            return;
          }
        }
}

TEST(MultichannelLinear8, WhitePixelsGiveFullScaleQ6) {
  std::vector<uint8_t> src(16, 255);
  // The last left pixel, at byte 8, has its right pixel at bytes 12 to 15, the end of src. Each
  // weight pair sums to 16384, so equal pixels give 255 * 64 = 16320 whatever the split.
  const int32_t off[3] = {0, 4, 8};
  const int32_t w[3] = {WeightEntry(16384, 0), WeightEntry(8192, 8192), WeightEntry(0, 16384)};
  int16_t out[12];
  ownpi_RowLinear8px4(src.data(), 3, off, w, out);
  for (int16_t v : out) EXPECT_EQ(16320, v);
  ownpi_RowLinear8px(src.data(), 3, 4, off, w, out);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(16320, out[i]);
}

TEST(MultichannelLinear8, ColumnPassMatchesItsFormulaAndKeepsByte3) {
  std::mt19937 rng(8);
  // -1 marks a weight drawn anew from 0 to 16384 for each run.
  const int kWeights[] = {0, 1, 8192, 16383, 16384, -1};
  for (int wPick : kWeights)
    for (bool q6 : {true, false})
      for (int32_t n = 0; n <= 40; ++n)
        for (size_t dstOff = 0; dstOff < 16; ++dstOff) {
          const uint16_t w = static_cast<uint16_t>(wPick >= 0 ? wPick : static_cast<int>(rng() % 16385));
          const size_t samples = 3 * static_cast<size_t>(n);
          InputRun r0(2 * samples, 2 * (dstOff % 8)), r1(2 * samples, 0);
          std::vector<int16_t> a(samples), b(samples);
          for (size_t i = 0; i < samples; ++i) {
            // Q6 rows hold 0 .. 16320; other int16 values reach both saturation ends.
            a[i] = static_cast<int16_t>(q6 ? rng() % 16321 : rng());
            b[i] = static_cast<int16_t>(q6 ? rng() % 16321 : rng());
          }
          if (samples > 0) {
            std::memcpy(r0.data(), a.data(), 2 * samples);
            std::memcpy(r1.data(), b.data(), 2 * samples);
          }
          Guarded<uint8_t> dst(4 * static_cast<size_t>(n), dstOff);
          row_test::FillRandom(dst.data(), dst.size(), rng);
          std::vector<uint8_t> expected = dst.Snapshot();
          for (size_t i = 0; i < samples; ++i) {
            // The shift of 20 removes 14 weight bits and 6 row bits, and 524288 is half of 2^20.
            // Two samples of 16320 give 267386880 + 524288 = 267911168, which is 255.5 * 2^20 and
            // floors to 255.
            const double num = a[i] * (16384.0 - w) + b[i] * static_cast<double>(w) + 524288.0;
            // Rows hold three samples per pixel but the destination four bytes: sample 5 goes to
            // byte 4 * 1 + 2 = 6, and byte 7 keeps its snapshot value.
            expected[4 * (i / 3) + i % 3] = static_cast<uint8_t>(FloorShiftClamp(num, 20, 0.0, 255.0));
          }
          ownpi_ColLinear8px(dst.data(), n, w, reinterpret_cast<const int16_t*>(r0.data()),
                             reinterpret_cast<const int16_t*>(r1.data()));
          // An empty run has nothing to compare, only its guards.
          const bool same = n == 0 || dst.Unchanged(expected);
          if (!same || !dst.GuardsIntact()) {
            ADD_FAILURE() << "w " << w << ", n " << n << ", dst offset " << dstOff << (q6 ? ", Q6 rows" : "");
            return;
          }
        }
}

TEST(MultichannelLinear8, ColumnPassOfFullScaleRowsIsWhite) {
  // Twelve samples make 4 pixels. Both rows are the same, so the weight must not affect the
  // result.
  std::vector<int16_t> r(12, 16320);
  uint8_t dst[16];
  std::memset(dst, 0x42, sizeof dst);
  for (uint16_t w : {uint16_t{0}, uint16_t{5000}, uint16_t{16384}}) {
    ownpi_ColLinear8px(dst, 4, w, r.data(), r.data());
    for (int i = 0; i < 16; ++i) EXPECT_EQ(i % 4 == 3 ? 0x42 : 255, dst[i]) << "w " << w << ", byte " << i;
  }
}

}  // namespace
