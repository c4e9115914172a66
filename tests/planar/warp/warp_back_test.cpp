// The warp with coefficients given as the back map: the check order with
// nothing written, the translation's pixel values against the source, the
// ignored edge flag, the one-column region, failed allocations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "planar/warp/warp.h"
#include "planar/warp/warp_further.h"
#include "tests/planar/warp/warp_harness.h"
#include "tests/support/core_double.h"

namespace {

using planar_test::TestImage;

class WarpBack : public warp_test::NoLeaks {};

// The full argument list of one warp call, held by value so that a table row can copy a valid call
// and change a field or two. The pointers are borrowed: the images and the matrix must outlive
// each Run. interpolation may hold a mode combined with the edge flag.
struct BackCall {
  const void* src;
  ImageSize size;
  int32_t srcStep;
  ImageRect srcRoi;
  void* dst;
  int32_t dstStep;
  ImageRect dstRoi;
  int32_t code;
  const BackMatrix2x3* back;
  int32_t interpolation;

  Status Run() const {
    return ownpi_WarpAffineBack(src, size, srcStep, srcRoi, dst, dstStep, dstRoi, code, back,
                                interpolation);
  }
};

// The back map of a translation by (+2.5, -1): destination (X, Y) takes the
// source at (X + 2.5, Y - 1): nearest the column X + 3, bilinear the mean of
// columns X + 2 and X + 3. The pixels written are those whose position lies
// in the clipped source box: the box moved by (-2.5, +1).
TEST_F(WarpBack, TranslationTakesTheSourceAtTheShiftedPosition) {
  TestImage<float, planar::C1> src(14, 10);
  // Rows stay below 16, so 16 * x + y differs for each source pixel and a wrong column or row
  // shows up as a wrong value. The samples and the mean of two neighbours are exact in float,
  // which is why the comparison below can ask for equality.
  src.Fill([](int x, int y, int) { return float(16 * x + y); });
  const BackMatrix2x3 shift{1, 0, 2.5, 0, 1, -1};
  const ImageRect srcRoi{3, 1, 8, 7};  // columns 3 .. 10, rows 1 .. 7
  for (int32_t mode : {InterNearest, InterLinear}) {
    TestImage<float, planar::C1> dst(14, 12);
    // No source sample is negative, so -5 marks a pixel the warp left alone.
    dst.Fill([](int, int, int) { return -5.0f; });
    ASSERT_EQ(StatusOk,
              ownpi_WarpAffineBack(src.src(), src.size(), src.step(), srcRoi, dst.dst(), dst.step(),
                                   {0, 0, 14, 12}, WarpTypeCode(kWarpType32f, 0), &shift, mode));
    for (int32_t Y = 0; Y < 12; ++Y)
      for (int32_t X = 0; X < 14; ++X) {
        const double x = X + 2.5, y = Y - 1.0;
        // Inclusive bounds of the region's first and last pixel centres. X + 2.5 lies in 3 .. 10
        // for X = 1 .. 7, and Y - 1 in 1 .. 7 for Y = 2 .. 8; all other pixels must keep the fill
        // value.
        const bool inside = x >= 3 && x <= 10 && y >= 1 && y <= 7;
        float want = -5.0f;
        // The position falls halfway between two columns, and the tie goes to the higher one: X =
        // 1 gives 3.5 and takes column 4.
        if (inside && mode == InterNearest) want = src.at(X + 3, Y - 1, 0);
        if (inside && mode == InterLinear)
          want = 0.5f * (src.at(X + 2, Y - 1, 0) + src.at(X + 3, Y - 1, 0));
        ASSERT_EQ(want, dst.at(X, Y, 0)) << mode << " " << X << "," << Y;
      }
  }
}

// A mirrored back map (negative orientation): X -> 12 - X takes the source
// columns of the box in reverse order.
TEST_F(WarpBack, MirrorTakesTheMirroredColumns) {
  TestImage<uint8_t, planar::P3> src(10, 6);
  // The largest sample is 40 * 2 + 10 * 5 + 9 = 139, so the fill value 255 cannot be mistaken for
  // a source pixel. At one position the planes differ by 40, which exposes swapped planes.
  src.Fill([](int x, int y, int c) { return uint8_t(40 * c + 10 * y + x); });
  const BackMatrix2x3 mirror{-1, 0, 12, 0, 1, 0};
  TestImage<uint8_t, planar::P3> dst(14, 6);
  dst.Fill([](int, int, int) { return uint8_t(255); });
  ASSERT_EQ(StatusOk,
            ownpi_WarpAffineBack(warp_test::SrcOf(src), src.size(), src.step(), {2, 1, 7, 4},
                                 warp_test::DstOf(dst), dst.step(), {0, 0, 14, 6},
                                 WarpTypeCode(kWarpType8u, 3), &mirror, InterNearest));
  for (int32_t Y = 0; Y < 6; ++Y)
    for (int32_t X = 0; X < 14; ++X)
      for (int c = 0; c < 3; ++c) {
        // The region covers columns 2 .. 8 and rows 1 .. 4, so X runs over 4 .. 10: X = 4 reads
        // column 8 and X = 10 reads column 2.
        const bool inside = 12 - X >= 2 && 12 - X <= 8 && Y >= 1 && Y <= 4;
        EXPECT_EQ(inside ? src.at(12 - X, Y, c) : 255, dst.at(X, Y, c)) << X << "," << Y;
      }
}

// The edge flag is ignored: the same output as without it, rotated map.
TEST_F(WarpBack, EdgeFlagIsIgnored) {
  TestImage<uint8_t, planar::C3> src(12, 9);
  std::mt19937 rng(4);
  src.Fill([&](int, int, int) { return uint8_t(rng()); });
  // The linear part has determinant 0.64 + 0.36 = 1, a pure rotation, so the edges of the mapped
  // quad are slanted rather than aligned with the pixel grid.
  const BackMatrix2x3 rotation{0.8, 0.6, -2, -0.6, 0.8, 4};
  TestImage<uint8_t, planar::C3> plain(16, 14), flagged(16, 14);
  for (auto* dst : {&plain, &flagged})
    ASSERT_EQ(StatusOk, ownpi_WarpAffineBack(
                            src.src(), src.size(), src.step(), {0, 0, 12, 9}, dst->dst(),
                            dst->step(), {0, 0, 16, 14}, WarpTypeCode(kWarpType8u, 1), &rotation,
                            InterLinear | (dst == &flagged ? InterSmoothEdge : 0)));
  EXPECT_EQ(plain.Snapshot(), flagged.Snapshot());
}

TEST_F(WarpBack, ChecksInOrderAndWritesNothingOnRefusal) {
  TestImage<uint16_t, planar::C1> src(10, 8), dst(12, 10);
  src.Fill([](int x, int y, int) { return uint16_t(100 * x + y); });
  dst.Fill([](int, int, int) { return uint16_t(7); });
  const std::vector<uint8_t> before = dst.Snapshot();
  const BackMatrix2x3 rotation{0.96, 0.28, -1, -0.28, 0.96, 2};
  const BackMatrix2x3 singular{1, 2, 0, 2, 4, 0};
  const BackMatrix2x3 away{1, 0, -500, 0, 1, 0};
  // A call that succeeds as it stands, as the last line of the test confirms. Each refusal below
  // therefore comes from the fields its row changes.
  const BackCall base{src.src(), src.size(), src.step(),     {0, 0, 10, 8},
                      dst.dst(), dst.step(), {0, 0, 12, 10}, WarpTypeCode(kWarpType16u, 0),
                      &rotation, InterLinear};
  // change edits a copy of base. It is a std::function because some rows capture the local
  // matrices, which a plain function pointer cannot do.
  struct Case {
    const char* what;
    std::function<void(BackCall&)> change;
    Status expected;
  };
  // Rows that break two things at once pin the order of the checks: the expected status belongs to
  // the check that must run first. The plane has columns 0 .. 9, so srcRoi.x = 10 lies wholly
  // outside, while 9 leaves one column after clipping, which is reported as bad coefficients.
  const Case cases[] = {
      {"source null", [](BackCall& c) { c.src = nullptr; }, StatusNullPointer},
      {"destination null", [](BackCall& c) { c.dst = nullptr; }, StatusNullPointer},
      {"matrix null", [](BackCall& c) { c.back = nullptr; }, StatusNullPointer},
      {"source height 0", [](BackCall& c) { c.size.height = 0; }, StatusBadSize},
      {"region y -1", [](BackCall& c) { c.srcRoi.y = -1; }, StatusBadSize},
      {"destination width 0", [](BackCall& c) { c.dstRoi.width = 0; }, StatusBadSize},
      {"Catmull-Rom", [](BackCall& c) { c.interpolation = InterCatmullRom; },
       StatusBadInterpolation},
      {"Catmull-Rom with the flag",
       [](BackCall& c) { c.interpolation = InterCatmullRom | InterSmoothEdge; },
       StatusBadInterpolation},
      {"mode 3", [](BackCall& c) { c.interpolation = 3; }, StatusBadInterpolation},
      {"mode before coefficients", [&](BackCall& c) { c.interpolation = 3, c.back = &singular; },
       StatusBadInterpolation},
      {"singular", [&](BackCall& c) { c.back = &singular; }, StatusBadCoefficients},
      {"coefficients before the region", [&](BackCall& c) { c.back = &singular, c.srcRoi.x = 10; },
       StatusBadCoefficients},
      {"region right of the plane", [](BackCall& c) { c.srcRoi.x = 10; }, StatusRoiOutsideImage},
      {"one column", [](BackCall& c) { c.srcRoi.x = 9; }, StatusBadCoefficients},
      {"one row", [](BackCall& c) { c.srcRoi.height = 1; }, StatusBadCoefficients},
      {"quad misses", [&](BackCall& c) { c.back = &away; }, StatusNoOverlap},
  };
  for (const Case& c : cases) {
    core_double::Reset();
    BackCall call = base;
    c.change(call);
    EXPECT_EQ(c.expected, call.Run()) << c.what;
    EXPECT_TRUE(dst.Unchanged(before)) << c.what;
    // Every refusal has to be decided before the span table is allocated.
    EXPECT_EQ(0, core_double::GetLog().mallocCalls) << c.what;
  }
  // A failed span table, or a failed cubic coordinate buffer, is
  // StatusNoMemory with nothing written and nothing left allocated.
  for (int failing : {1, 2}) {
    // Cubic is used because its coordinate buffer is the second allocation. When that one fails
    // the span table is already held, so the live block count checks that it is released on the
    // way out.
    core_double::Reset();
    core_double::FailAllocation(failing);
    BackCall cubic = base;
    cubic.interpolation = InterCubic;
    EXPECT_EQ(StatusNoMemory, cubic.Run()) << failing;
    EXPECT_TRUE(dst.Unchanged(before));
    EXPECT_EQ(0, core_double::LiveBlocks());
  }
  core_double::Reset();
  EXPECT_EQ(StatusOk, base.Run());
}

// Random back maps: every written pixel takes the bilinear value at its back
// mapped position, which lies in the clipped source box; every pixel whose
// position lies inside the box by a margin is written.
TEST_F(WarpBack, RandomMapsWriteTheBoxImage) {
  std::mt19937 rng(8);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  for (int trial = 0; trial < 30; ++trial) {
    TestImage<float, planar::C1> src(15, 11);
    // Multiples of 1/8 from -125 to 125, exact in float and far from the 1e9 that marks unwritten
    // pixels.
    src.Fill([&](int, int, int) { return float(int(rng() % 2001) - 1000) / 8; });
    // A rotation by any angle with a scale of at least 0.5. The determinant is the scale squared,
    // at least 0.25, so no trial is refused as singular.
    const double a = 6.283185307179586 * u(rng), sc = 0.5 + u(rng);
    const BackMatrix2x3 back{sc * std::cos(a), -sc * std::sin(a), 7 + 4 * u(rng),
                             sc * std::sin(a), sc * std::cos(a),  5 + 4 * u(rng)};
    // The region may run past the plane but keeps at least 6 columns and 5 rows after clipping, so
    // it never becomes too small. Missing the destination is the one refusal the loop accepts.
    const ImageRect roi{int32_t(rng() % 4), int32_t(rng() % 3), 6 + int32_t(rng() % 12),
                        5 + int32_t(rng() % 10)};
    // Last column and row of the clipped region: x = 3 with width 17 ends at min(20, 15) - 1 = 14.
    const double x1 = std::min(roi.x + roi.width, 15) - 1,
                 y1 = std::min(roi.y + roi.height, 11) - 1;
    TestImage<float, planar::C1> dst(16, 16);
    dst.Fill([](int, int, int) { return 1e9f; });
    const Status status =
        ownpi_WarpAffineBack(src.src(), src.size(), src.step(), roi, dst.dst(), dst.step(),
                             {1, 1, 14, 14}, WarpTypeCode(kWarpType32f, 0), &back, InterLinear);
    if (status == StatusNoOverlap) continue;
    ASSERT_EQ(StatusOk, status);
    ASSERT_TRUE(dst.GuardsIntact());
    for (int32_t Y = 0; Y < 16; ++Y)
      for (int32_t X = 0; X < 16; ++X) {
        // The map takes coordinates of the whole destination plane, not offsets from the corner of
        // its region at (1, 1).
        const double x = back.b00 * X + back.b01 * Y + back.b02;
        const double y = back.b10 * X + back.b11 * Y + back.b12;
        const bool inRegion = X >= 1 && X <= 14 && Y >= 1 && Y <= 14;
        // Rounding may put a position on either side of a box edge. Pixels within 1e-7 of an edge
        // count as neither in nor out, unless another coordinate is clearly outside, and may be
        // written or not.
        const double margin = 1e-7;
        const bool in =
            x > roi.x + margin && x < x1 - margin && y > roi.y + margin && y < y1 - margin;
        const bool out =
            x < roi.x - margin || x > x1 + margin || y < roi.y - margin || y > y1 + margin;
        const bool written = dst.at(X, Y, 0) != 1e9f;
        // The destination region leaves a one-pixel frame of the plane uncovered, and that frame
        // must stay untouched even where its positions fall inside the source box.
        if (!inRegion || out) {
          ASSERT_FALSE(written) << trial << " " << X << "," << Y;
        }
        if (inRegion && in) {
          ASSERT_TRUE(written) << trial << " " << X << "," << Y;
          // Neighbouring samples can differ by 250, so 2e-3 allows a position error of about 8e-6
          // pixel along one axis.
          EXPECT_NEAR(warp_test::BilinearAt(src, x, y, 0), dst.at(X, Y, 0), 2e-3);
        }
      }
  }
}

}  // namespace
