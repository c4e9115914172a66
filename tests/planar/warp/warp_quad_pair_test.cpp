// The quadrangle-to-quadrangle warp: an exact affine pair and one with its
// fourth vertex off the map, crossed and collinear quads, a source quad
// reaching outside the source region, the smooth-edge pass, one-pixel
// sources, the check order and failed allocations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "planar/warp/smooth_border.h"
#include "planar/warp/warp.h"
#include "planar/warp/warp_further.h"
#include "tests/planar/warp/warp_geometry.h"
#include "tests/planar/warp/warp_harness.h"
#include "tests/support/core_double.h"

namespace {

using planar_test::ImageShape;
using planar_test::Placement;
using planar_test::TestImage;
using warp_test::MakeQuad;

class WarpQuadPair : public warp_test::NoLeaks {};

constexpr float kUnwritten = -1e9f;

// A rotation by about 20 degrees, scale 1.3, shifted into a 24 x 22 plane.
WarpVertex Forward(WarpVertex p) {
  const double c = 1.3 * 0.9396926207859084, s = 1.3 * 0.3420201433256687;
  return {c * p.x - s * p.y + 6.25, s * p.x + c * p.y + 1.5};
}
WarpVertex Backward(WarpVertex p) {
  const double c = 0.9396926207859084 / 1.3, s = 0.3420201433256687 / 1.3;
  const double x = p.x - 6.25, y = p.y - 1.5;
  return {c * x + s * y, -s * x + c * y};
}

Quad ImageOf(const Quad& q) {
  Quad r;
  for (int k = 0; k < 4; ++k) r.v[k] = Forward(q.v[k]);
  return r;
}

struct QuadCall {
  const TestImage<float, planar::C1>* src;
  ImageRect srcRoi;
  Quad s, d;
  ImageRect dstRoi{0, 0, 24, 22};
  int32_t interpolation = InterLinear;

  Status Run(TestImage<float, planar::C1>& dst) const {
    return ownpi_WarpAffineQ(src->src(), src->size(), src->step(), srcRoi, &s, dst.dst(),
                             dst.step(), dstRoi, &d, WarpTypeCode(kWarpType32f, 0), interpolation);
  }
};

TestImage<float, planar::C1> Source() {
  TestImage<float, planar::C1> src(16, 12);
  src.Fill([](int x, int y, int) { return float(8 * x - 3 * y + ((x * y) % 5)); });
  return src;
}

TestImage<float, planar::C1> Blank() {
  TestImage<float, planar::C1> dst(24, 22);
  dst.Fill([](int, int, int) { return kUnwritten; });
  return dst;
}

// Every pixel inside the destination quad (by a margin) that maps into the
// source box is written with the bilinear value at its back-mapped position;
// no pixel outside the quad, or mapping outside the box, is.
::testing::AssertionResult WarpedInto(const TestImage<float, planar::C1>& dst0,
                                      TestImage<float, planar::C1>& src, const Quad& d,
                                      const ImageBox& box) {
  TestImage<float, planar::C1>& dst = const_cast<TestImage<float, planar::C1>&>(dst0);
  if (!dst.GuardsIntact()) return ::testing::AssertionFailure() << "guards";
  int written = 0;
  for (int32_t Y = 0; Y < dst.height(); ++Y)
    for (int32_t X = 0; X < dst.width(); ++X) {
      const WarpVertex p = Backward({double(X), double(Y)});
      const double inQuad = warp_test::InsideDistance(d, X, Y);
      const double m = 1e-7;
      const double inBox =
          std::min(std::min(p.x - box.x0, box.x1 - p.x), std::min(p.y - box.y0, box.y1 - p.y));
      const bool has = dst.at(X, Y, 0) != kUnwritten;
      if (has) ++written;
      if ((inQuad < -m || inBox < -m) && has)
        return ::testing::AssertionFailure() << "pixel " << X << "," << Y << " written";
      if (inQuad > m && inBox > m) {
        if (!has) return ::testing::AssertionFailure() << "pixel " << X << "," << Y << " missed";
        const double want = warp_test::BilinearAt(src, p.x, p.y, 0);
        if (std::fabs(want - dst.at(X, Y, 0)) > 2e-3 * (1 + std::fabs(want)))
          return ::testing::AssertionFailure()
                 << "pixel " << X << "," << Y << " holds " << dst.at(X, Y, 0) << " want " << want;
      }
    }
  if (written == 0) return ::testing::AssertionFailure() << "nothing written";
  return ::testing::AssertionSuccess();
}

TEST_F(WarpQuadPair, ExactPairIsOkAndAMovedFourthVertexWarnsAfterTheSameWarp) {
  TestImage<float, planar::C1> src = Source();
  const Quad s = MakeQuad(2, 1.5, 13.25, 2, 12, 10, 3, 9.5);
  QuadCall call{&src, {0, 0, 16, 12}, s, ImageOf(s)};
  TestImage<float, planar::C1> exact = Blank();
  ASSERT_EQ(StatusOk, call.Run(exact));
  EXPECT_TRUE(WarpedInto(exact, src, call.d, {0, 0, 15, 11}));
  for (double dx : {0.001, -0.001}) {
    QuadCall moved = call;
    moved.d.v[3].x += dx;
    TestImage<float, planar::C1> off = Blank();
    EXPECT_EQ(StatusQuadNotAffine, moved.Run(off));
    EXPECT_EQ(exact.Snapshot(), off.Snapshot());
  }
  QuadCall movedY = call;
  movedY.d.v[3].y += 0.001;
  TestImage<float, planar::C1> offY = Blank();
  EXPECT_EQ(StatusQuadNotAffine, movedY.Run(offY));
  EXPECT_EQ(exact.Snapshot(), offY.Snapshot());
}

// A source quad reaching outside the source region: only pixels mapping
// inside the clipped box are written, and the edge flag runs no pass. Inside
// the region the flag runs the pass over (d0, d1, d2, image of s3).
TEST_F(WarpQuadPair, SourceQuadOutsideTheRegionWritesOnlyPixelsMappingInside) {
  TestImage<float, planar::C1> src = Source();
  const Quad s = MakeQuad(-3, 1.5, 13.25, -2, 18, 10, 3, 14.5);
  const ImageRect roi{1, 1, 13, 20};  // clipped to columns 1 .. 13, rows 1 .. 11
  QuadCall call{&src, roi, s, ImageOf(s)};
  TestImage<float, planar::C1> plain = Blank(), flagged = Blank();
  ASSERT_EQ(StatusOk, call.Run(plain));
  call.interpolation = InterLinear | InterSmoothEdge;
  ASSERT_EQ(StatusOk, call.Run(flagged));
  EXPECT_TRUE(WarpedInto(plain, src, call.d, {1, 1, 13, 11}));
  EXPECT_EQ(plain.Snapshot(), flagged.Snapshot());

  const Quad inner = MakeQuad(2, 1.5, 13.25, 2, 12, 10, 3, 9.5);
  QuadCall in{&src, {0, 0, 16, 12}, inner, ImageOf(inner)};
  TestImage<float, planar::C1> a = Blank(), b = Blank();
  ASSERT_EQ(StatusOk, in.Run(a));
  in.interpolation = InterLinear | InterSmoothEdge;
  ASSERT_EQ(StatusOk, in.Run(b));
  EXPECT_NE(a.Snapshot(), b.Snapshot());
  const int32_t orientation = ownpi_CheckQuad(&in.d);
  ownpi_SmoothBorder(a.dst(), a.step(), WarpTypeCode(kWarpType32f, 0), &in.d, 0, 0, 23, 21,
                     orientation);
  // The pass ran over the destination quad (its fourth vertex the image of s3,
  // here equal to d3 up to rounding, which moves no crossing of this quad).
  EXPECT_EQ(a.Snapshot(), b.Snapshot());
}

TEST_F(WarpQuadPair, ChecksInOrderAndWritesNothingOnRefusal) {
  TestImage<float, planar::C1> src = Source();
  TestImage<float, planar::C1> dst = Blank();
  const std::vector<uint8_t> before = dst.Snapshot();
  const Quad s = MakeQuad(2, 1.5, 13.25, 2, 12, 10, 3, 9.5);
  const Quad d = ImageOf(s);
  const Quad bowTie =
      MakeQuad(d.v[0].x, d.v[0].y, d.v[2].x, d.v[2].y, d.v[1].x, d.v[1].y, d.v[3].x, d.v[3].y);
  const Quad collinear = MakeQuad(0, 0, 5, 5, 10, 10, 0, 10);
  const Quad huge = MakeQuad(0, 0, 1e152, 0, 1e152, 1e152, 0, 1e152);
  const Quad far = MakeQuad(200, 200, 210, 200, 210, 210, 200, 210);
  struct Case {
    const char* what;
    std::function<Status()> run;
    Status expected;
  };
  auto with = [&](std::function<void(QuadCall&)> change) {
    return [&, change]() {
      QuadCall c{&src, {0, 0, 16, 12}, s, d};
      change(c);
      return c.Run(dst);
    };
  };
  auto raw = [&](const void* sp, const Quad* sq, void* dp, const Quad* dq) {
    return [&, sp, sq, dp, dq]() {
      return ownpi_WarpAffineQ(sp, src.size(), src.step(), {0, 0, 16, 12}, sq, dp, dst.step(),
                               {0, 0, 24, 22}, dq, WarpTypeCode(kWarpType32f, 0), InterLinear);
    };
  };
  const Case cases[] = {
      {"source null", raw(nullptr, &s, dst.dst(), &d), StatusNullPointer},
      {"destination null", raw(src.src(), &s, nullptr, &d), StatusNullPointer},
      {"source quad null", raw(src.src(), nullptr, dst.dst(), &d), StatusNullPointer},
      {"destination quad null", raw(src.src(), &s, dst.dst(), nullptr), StatusNullPointer},
      {"region width 0", with([](QuadCall& c) { c.srcRoi.width = 0; }), StatusBadSize},
      {"destination y -1", with([](QuadCall& c) { c.dstRoi.y = -1; }), StatusBadSize},
      {"Catmull-Rom", with([](QuadCall& c) { c.interpolation = InterCatmullRom; }),
       StatusBadInterpolation},
      {"mode before quads", with([&](QuadCall& c) { c.interpolation = 3, c.d = bowTie; }),
       StatusBadInterpolation},
      {"bow-tie destination", with([&](QuadCall& c) { c.d = bowTie; }), StatusBadQuad},
      {"collinear destination", with([&](QuadCall& c) { c.d = collinear; }), StatusBadQuad},
      {"collinear source", with([&](QuadCall& c) { c.s = collinear; }), StatusBadQuad},
      {"beyond the clip range", with([&](QuadCall& c) { c.d = huge; }), StatusBadQuad},
      {"quads before the region", with([&](QuadCall& c) { c.d = bowTie, c.srcRoi.x = 16; }),
       StatusBadQuad},
      {"region outside", with([](QuadCall& c) { c.srcRoi.y = 12; }), StatusRoiOutsideImage},
      {"destination missed", with([&](QuadCall& c) { c.d = far; }), StatusNoOverlap},
      {"source quad outside the region", with([&](QuadCall& c) {
         c.srcRoi = {14, 10, 2, 2};
       }),
       StatusNoOverlap},
  };
  for (const Case& c : cases) {
    core_double::Reset();
    EXPECT_EQ(c.expected, c.run()) << c.what;
    EXPECT_TRUE(dst.Unchanged(before)) << c.what;
    EXPECT_EQ(0, core_double::GetLog().mallocCalls) << c.what;
  }
  // Failed span tables on both roads, and failed cubic coordinate buffers:
  // StatusNoMemory, nothing written, nothing left allocated.
  for (const ImageRect roi : {ImageRect{0, 0, 16, 12}, ImageRect{3, 2, 10, 8}})
    for (int failing : {1, 2}) {
      core_double::Reset();
      core_double::FailAllocation(failing);
      QuadCall c{&src, roi, s, d};
      c.interpolation = InterCubic;
      EXPECT_EQ(StatusNoMemory, c.Run(dst)) << roi.x << " " << failing;
      EXPECT_TRUE(dst.Unchanged(before));
      EXPECT_EQ(0, core_double::LiveBlocks());
    }
}

// A mirrored destination quad (negative orientation) on both roads: the
// whole source quad inside the region, and a region cutting it.
TEST_F(WarpQuadPair, MirroredDestinationTakesTheMirroredColumns) {
  TestImage<float, planar::C1> src = Source();
  const Quad s = MakeQuad(1, 1, 9, 1, 9, 7, 1, 7);
  const Quad d = MakeQuad(19, 1, 11, 1, 11, 7, 19, 7);  // x -> 20 - x
  for (const ImageRect roi : {ImageRect{0, 0, 16, 12}, ImageRect{3, 2, 4, 20}}) {
    TestImage<float, planar::C1> dst = Blank();
    ASSERT_EQ(StatusOk,
              ownpi_WarpAffineQ(src.src(), src.size(), src.step(), roi, &s, dst.dst(), dst.step(),
                                {0, 0, 24, 22}, &d, WarpTypeCode(kWarpType32f, 0), InterNearest));
    const int32_t x0 = std::max(1, roi.x), x1 = std::min(9, roi.x + roi.width - 1);
    const int32_t y0 = std::max(1, roi.y), y1 = std::min(7, std::min(11, roi.y + roi.height - 1));
    for (int32_t Y = 0; Y < 22; ++Y)
      for (int32_t X = 0; X < 24; ++X) {
        const int32_t x = 20 - X;
        const bool inside = x >= x0 && x <= x1 && Y >= y0 && Y <= y1;
        ASSERT_EQ(inside ? src.at(x, Y, 0) : kUnwritten, dst.at(X, Y, 0))
            << roi.x << ": " << X << "," << Y;
      }
  }
}

// A source one pixel wide runs nearest whatever the mode: every written pixel
// takes the sample of its row, and nothing beyond the plane is read.
TEST_F(WarpQuadPair, OnePixelWideSourceRunsNearest) {
  TestImage<float, planar::C1> src(ImageShape{1, 6, Placement::AtAllocationEnd, 0});
  src.Fill([](int, int y, int) { return float(10 * y); });
  const Quad s = MakeQuad(0, 0, 1, 0, 1, 5, 0, 5);
  const Quad d = MakeQuad(2, 2, 8, 2, 8, 12, 2, 12);
  for (int32_t mode : {InterLinear, InterCubic}) {
    TestImage<float, planar::C1> dst = Blank();
    ASSERT_EQ(StatusOk, ownpi_WarpAffineQ(src.src(), src.size(), src.step(), {0, 0, 1, 6}, &s,
                                          dst.dst(), dst.step(), {0, 0, 24, 22}, &d,
                                          WarpTypeCode(kWarpType32f, 0), mode));
    int written = 0;
    for (int32_t Y = 0; Y < 22; ++Y)
      for (int32_t X = 0; X < 24; ++X) {
        if (dst.at(X, Y, 0) == kUnwritten) continue;
        ++written;
        const double y = (Y - 2) / 2.0;  // the back map of the rows
        EXPECT_EQ(10 * std::floor(y + 0.5), dst.at(X, Y, 0)) << X << "," << Y;
      }
    EXPECT_GT(written, 0);
  }
}

}  // namespace
