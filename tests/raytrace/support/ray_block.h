// The ray-block harness of the cast tests: a set of rays and their inputs,
// the guarded planes one block of them is cast in, and one call that casts
// the block through a vector driver, a scalar kernel or an export.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "raytrace/cast/intersect.h"
#include "tests/raytrace/support/bits.h"
#include "tests/raytrace/support/scene.h"
#include "tests/support/guarded.h"
#include "zylr.h"

namespace rt_test {

using testing_support::Guarded;

enum class Kernel { Vector, Scalar, Export };
enum class Cast { OwnOrigin, Eye, Any };

// Rays and their inputs. Result planes start with the planes' fill patterns
// unless w0, w1 or tr hold start values.
struct RaySet {
  std::vector<float> o[3], d[3], dist;
  std::vector<int32_t> mask;
  std::vector<float> w0, w1;
  std::vector<int32_t> tr;
  size_t size() const { return dist.size(); }
  void Add(const float origin[3], const float direction[3], float limit, int32_t m = 0) {
    for (int a = 0; a < 3; ++a) {
      o[a].push_back(origin[a]);
      d[a].push_back(direction[a]);
    }
    dist.push_back(limit);
    mask.push_back(m);
  }
  RaySet Slice(size_t first, size_t n) const {
    RaySet s;
    auto part = [&](const auto& v) { return std::decay_t<decltype(v)>(v.begin() + first, v.begin() + first + n); };
    for (int a = 0; a < 3; ++a) s.o[a] = part(o[a]), s.d[a] = part(d[a]);
    s.dist = part(dist);
    s.mask = part(mask);
    return s;
  }
};

// Blocks here are small; saying so keeps GCC's object-size analysis of the
// guard set-up from assuming a wrapped count.
inline size_t Bounded(size_t n) {
  if (n == 0 || n > (size_t{1} << 20)) __builtin_unreachable();
  return n;
}

// Every plane of a block of n rays, guarded, `offset` bytes past a 64-byte
// boundary; dist, weights and triangles hold `results` elements (n unless
// given: layers of them for the multiple-hit cast). Plane `shifted` (in the
// order d[0..2], dist, w0, w1, tr, o[0..2], mask) starts another 4 bytes
// further. Fill: 0x33 bytes, 0x55 in the weight planes.
struct Planes {
  Planes(size_t n, size_t offset, size_t results = 0, int shifted = -1)
      : o{Plane(n, offset, shifted, 7), Plane(n, offset, shifted, 8), Plane(n, offset, shifted, 9)},
        d{Plane(n, offset, shifted, 0), Plane(n, offset, shifted, 1), Plane(n, offset, shifted, 2)},
        dist(Plane(results ? results : n, offset, shifted, 3)),
        w0(Plane(results ? results : n, offset, shifted, 4, 0x55)),
        w1(Plane(results ? results : n, offset, shifted, 5, 0x55)),
        tr(Bounded(results ? results : n), Shift(offset, shifted, 6)),
        mask(Bounded(n), Shift(offset, shifted, 10)) {}
  static size_t Shift(size_t offset, int shifted, int plane) { return offset + (shifted == plane ? 4 : 0); }
  static Guarded<float> Plane(size_t n, size_t offset, int shifted, int plane, uint8_t fill = 0x33) {
    return Guarded<float>(Bounded(n), Shift(offset, shifted, plane), fill);
  }
  Guarded<float> o[3], d[3], dist, w0, w1;
  Guarded<int32_t> tr, mask;
  bool GuardsIntact() const {
    return d[0].GuardsIntact() && d[1].GuardsIntact() && d[2].GuardsIntact() && dist.GuardsIntact() &&
           w0.GuardsIntact() && w1.GuardsIntact() && tr.GuardsIntact() && mask.GuardsIntact();
  }
};

// The result planes a cast leaves.
struct Out {
  std::vector<float> dist, w0, w1;
  std::vector<int32_t> tr, mask;
};

inline void Fill(Planes& p, const RaySet& r) {
  for (size_t i = 0; i < r.size(); ++i) {
    for (int a = 0; a < 3; ++a) {
      p.o[a][i] = r.o[a][i];
      p.d[a][i] = r.d[a][i];
    }
    p.dist[i] = r.dist[i];
    p.mask[i] = r.mask[i];
    if (!r.w0.empty()) p.w0[i] = r.w0[i];
    if (!r.w1.empty()) p.w1[i] = r.w1[i];
    if (!r.tr.empty()) p.tr[i] = r.tr[i];
  }
}

// Casts the planes as one width x height block; `shared` is the eye or the
// light (own origins come from the planes). Shadow casts see a scene without
// its box, which they never read.
inline Status CastPlanes(Cast cast, Kernel k, const Scene& s, Planes& p, const float shared[3], int width,
                         int height) {
  const IntersectScene sc = s.View();
  const float* org[3] = {p.o[0].data(), p.o[1].data(), p.o[2].data()};
  const float* dir[3] = {p.d[0].data(), p.d[1].data(), p.d[2].data()};
  float* hit[2] = {p.w0.data(), p.w1.data()};
  switch (cast) {
    case Cast::OwnOrigin:
      if (k == Kernel::Vector)
        return ownIntersectBlock4_j4(org, dir, sc.box, sc.accel, sc.root, p.dist.data(), hit, p.tr.data(),
                                     width, height);
      if (k == Kernel::Scalar)
        return ownIntersectBlock(org, dir, sc.box, sc.accel, sc.root, p.dist.data(), hit, p.tr.data(), width,
                                 height);
      return zylrIntersectMO_32f(org, dir, p.dist.data(), hit, p.tr.data(), &sc, width, height);
    case Cast::Eye:
      if (k == Kernel::Vector)
        return ownIntersectEyeBlock4_j4(shared, dir, sc.box, sc.accel, sc.root, p.dist.data(), hit,
                                        p.tr.data(), width, height);
      if (k == Kernel::Scalar)
        return ownIntersectEyeBlock(shared, dir, sc.box, sc.accel, sc.root, p.dist.data(), hit, p.tr.data(),
                                    width, height);
      return zylrIntersectEyeSO_32f(shared, dir, p.dist.data(), hit, p.tr.data(), &sc, width, height);
    case Cast::Any: {
      const IntersectScene noBox{nullptr, sc.accel, sc.root};
      if (k == Kernel::Vector)
        return ownIntersectAnyBlock4_j4(shared, dir, sc.accel, sc.root, p.tr.data(), p.mask.data(), width,
                                        height);
      if (k == Kernel::Scalar)
        return ownIntersectAnyBlock(shared, dir, sc.accel, sc.root, p.tr.data(), p.mask.data(), width, height);
      return zylrIntersectAnySO_32f(shared, dir, p.tr.data(), p.mask.data(), width, height, &noBox);
    }
  }
  return StatusOk;
}

// Casts the whole set as one width x height block in fresh planes and returns
// what they hold afterwards; the guards must be intact.
inline Out CastBlock(Cast cast, Kernel k, const Scene& s, const RaySet& r, const float shared[3], int width,
                     int height, size_t offset = 0) {
  Planes p(r.size(), offset);
  Fill(p, r);
  EXPECT_EQ(StatusOk, CastPlanes(cast, k, s, p, shared, width, height));
  EXPECT_TRUE(p.GuardsIntact());
  Out out;
  const size_t n = r.size();
  out.dist.assign(p.dist.data(), p.dist.data() + n);
  out.w0.assign(p.w0.data(), p.w0.data() + n);
  out.w1.assign(p.w1.data(), p.w1.data() + n);
  out.tr.assign(p.tr.data(), p.tr.data() + n);
  out.mask.assign(p.mask.data(), p.mask.data() + n);
  return out;
}

inline bool SameBits(const Out& a, const Out& b) {
  for (size_t i = 0; i < a.tr.size(); ++i)
    if (a.tr[i] != b.tr[i] || a.mask[i] != b.mask[i] || Bits(a.dist[i]) != Bits(b.dist[i]) ||
        Bits(a.w0[i]) != Bits(b.w0[i]) || Bits(a.w1[i]) != Bits(b.w1[i]))
      return false;
  return true;
}

// Pinhole rays: a w x h grid from `eye` towards the square [-spread, spread]^2
// at z = zPlane, each with limit `dist` and mask 0.
inline RaySet Pinhole(int w, int h, const float eye[3], float spread, float zPlane, float dist) {
  RaySet r;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float px = spread * ((x + 0.5f) / w * 2 - 1), py = spread * ((y + 0.5f) / h * 2 - 1);
      const float d[3] = {px - eye[0], py - eye[1], zPlane - eye[2]};
      r.Add(eye, d, dist);
    }
  return r;
}

}  // namespace rt_test
