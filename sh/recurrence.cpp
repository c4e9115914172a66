// Point loops of the recurrence evaluator.
#include "sh/recurrence.h"

#include "zylr.h"

namespace sh {

void RecurrencePointsScalar(const float* t1, const float* t2, const float* x, const float* y,
                            const float* z, int32_t n, float* dst, ptrdiff_t stride, uint32_t L) {
  for (int32_t i = 0; i < n; ++i)
    RecurrenceBands<ScalarLanes>(x[i], y[i], z[i], t1, t2, L, dst + i * stride);
}

void RecurrencePointsSse2(const float* t1, const float* t2, const float* x, const float* y,
                          const float* z, int32_t n, float* dst, ptrdiff_t stride, uint32_t L) {
  if (n <= 0) return;
  constexpr int32_t kEntries = (SHMaxOrder + 1) * (SHMaxOrder + 2) / 2;
  Float4 s[kEntries], q[kEntries];
  // Only the entries of bands 0..L are broadcast: L = 2 gives 3 * 4 / 2 = 6 of them, and the rest
  // of s and q stays unset and is never read.
  const int32_t entries = static_cast<int32_t>((L + 1) * (L + 2) / 2);
  for (int32_t e = 0; e < entries; ++e) {
    s[e] = Sse2Lanes::Broadcast(t1[e]);
    q[e] = Sse2Lanes::Broadcast(t2[e]);
  }
  const int32_t count = static_cast<int32_t>((L + 1) * (L + 1));
  Float4 vals[(SHMaxOrder + 1) * (SHMaxOrder + 1)];
  // Each step loads and stores four points whatever is left, so n has to be a multiple of four: n
  // = 6 would also read and write points 6 and 7.
  for (int32_t i = 0; i < n; i += 4) {
    RecurrenceBands<Sse2Lanes>(LoadFloat4(x + i), LoadFloat4(y + i), LoadFloat4(z + i), s, q, L,
                               vals);
    StoreRuns4(vals, count, dst + i * stride, stride);
  }
}

}  // namespace sh
