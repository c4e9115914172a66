// Point loops of the direct evaluator and of the band evaluation.
#include "sh/direct.h"

namespace sh {

// One set of powers is reused and recomputed for each point, so points do not depend on each
// other.
void DirectPointsScalar(const float* x, const float* y, const float* z, int32_t n, float* dst,
                        ptrdiff_t stride, uint32_t L) {
  DirectPowers<ScalarLanes> p;
  for (int32_t i = 0; i < n; ++i) {
    float* out = dst + i * stride;
    p.Compute(x[i], y[i], z[i], L);
    // Bands 0 to l - 1 hold 1 + 3 + ... + (2l - 1) = l * l values, so band 2 starts at index 4 and
    // fills 4 to 8.
    for (uint32_t l = 0; l <= L; ++l) kDirectBands<ScalarLanes>[l](p, out + l * l);
  }
}

void DirectPointsSse2(const float* x, const float* y, const float* z, int32_t n, float* dst,
                      ptrdiff_t stride, uint32_t L) {
  const int32_t count = static_cast<int32_t>((L + 1) * (L + 1));
  DirectPowers<Sse2Lanes> p;
  // Sized for the highest order; a larger L would overrun it, so callers check L first.
  Float4 vals[(SHMaxOrder + 1) * (SHMaxOrder + 1)];
  // n must be a multiple of four: with 6, the second pass would read points 6 and 7.
  for (int32_t i = 0; i < n; i += 4) {
    p.Compute(LoadFloat4(x + i), LoadFloat4(y + i), LoadFloat4(z + i), L);
    for (uint32_t l = 0; l <= L; ++l) kDirectBands<Sse2Lanes>[l](p, vals + l * l);
    StoreRuns4(vals, count, dst + i * stride, stride);
  }
}

void BandPointsScalar(const float* x, const float* y, const float* z, int32_t n, float* dst,
                      uint32_t L) {
  const DirectBand<ScalarLanes> band = kDirectBands<ScalarLanes>[L];
  const ptrdiff_t width = 2 * static_cast<ptrdiff_t>(L) + 1;
  DirectPowers<ScalarLanes> p;
  for (int32_t i = 0; i < n; ++i) {
    // Powers up to L are needed even for a single band, because higher ones are built from lower
    // ones.
    p.Compute(x[i], y[i], z[i], L);
    band(p, dst + i * width);
  }
}

void BandPointsSse2(const float* x, const float* y, const float* z, int32_t n, float* dst,
                    uint32_t L) {
  const DirectBand<Sse2Lanes> band = kDirectBands<Sse2Lanes>[L];
  const ptrdiff_t width = 2 * static_cast<ptrdiff_t>(L) + 1;
  DirectPowers<Sse2Lanes> p;
  Float4 vals[2 * SHMaxOrder + 1];
  for (int32_t i = 0; i < n; i += 4) {
    p.Compute(LoadFloat4(x + i), LoadFloat4(y + i), LoadFloat4(z + i), L);
    band(p, vals);
    // Runs are packed, so the stride equals the band's own width, 5 floats for L = 2.
    StoreRuns4(vals, static_cast<int32_t>(width), dst + i * width, width);
  }
}

}  // namespace sh
