// Constant weight tables of the four-point Lagrange cubic, shared by the row
// and point cubic interpolators.
//
// CUB_TABLE holds Q14 weights (16384 is 1.0) of the nodes 0 and 1 of the
// nodes 0, 1, 2, 3, sampled at 1/512 pixel of distance d = u / 512 from node 0,
// u = 0 .. 1536: a = 16384 L0(d), b = 16384 L1(d), rounded to nearest, with
// L0(d) = -(d - 1)(d - 2)(d - 3) / 6 and L1(d) = d (d - 2)(d - 3) / 2. The nodes
// are symmetric about 1.5, so entry 1536 - u holds the weights of nodes 3 (a)
// and 2 (b) at the same d: the taps 0 .. 3 of one position weigh
// (T[u].a, T[u].b, T[1536 - u].b, T[1536 - u].a). Entries 1537 .. 1539 are zero
// padding.
//
// CUBC0 .. CUBC3 are the coefficients of t^0 .. t^3 of the weights of the nodes
// -1, 0, 1, 2 at t; lane k belongs to tap 3 - k, so one four-lane polynomial
// gives the four weights of one axis in reverse tap order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

struct CubTabEntry {
  int16_t a;  // weight of node 0 (entry 1536 - u: node 3)
  int16_t b;  // weight of node 1 (entry 1536 - u: node 2)
};
static_assert(sizeof(CubTabEntry) == 4 && offsetof(CubTabEntry, b) == 2);

constexpr int kCubTabLast = 1536;  // the last position: d = 3
constexpr int kCubTabEntries = 1540;

namespace cubic_table_detail {

// n / d rounded to nearest for d > 0; the table's quotients have no halves.
constexpr int16_t RoundQuotient(int64_t n, int64_t d) {
  const int64_t q = n >= 0 ? (2 * n + d) / (2 * d) : -((-2 * n + d) / (2 * d));
  return static_cast<int16_t>(q);
}

// With d = u / 512: 16384 L0 = -(u - 512)(u - 1024)(u - 1536) / 49152 and
// 16384 L1 = u (u - 1024)(u - 1536) / 16384, exactly.
constexpr std::array<CubTabEntry, kCubTabEntries> MakeCubTable() {
  std::array<CubTabEntry, kCubTabEntries> t{};
  for (int64_t u = 0; u <= kCubTabLast; ++u) {
    t[size_t(u)].a = RoundQuotient(-(u - 512) * (u - 1024) * (u - 1536), 49152);
    t[size_t(u)].b = RoundQuotient(u * (u - 1024) * (u - 1536), 16384);
  }
  return t;
}

}  // namespace cubic_table_detail

alignas(16) inline constexpr std::array<CubTabEntry, kCubTabEntries> CUB_TABLE =
    cubic_table_detail::MakeCubTable();
inline constexpr const std::array<CubTabEntry, kCubTabEntries>& ownpiCubTab = CUB_TABLE;

// Table entries per pixel of tap distance.
alignas(16) inline constexpr float CubTabDelta[4] = {512.0f, 512.0f, 512.0f, 512.0f};

// Subtracted from the distance to tap 0 to give the distance from tap 1.
alignas(16) inline constexpr float CUB_COEFF[4] = {1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr const float (&FLOAT_1)[4] = CUB_COEFF;

// Lane k: tap 3 - k. Lane 0 (tap 3): (t^3 - t) / 6; lane 1 (tap 2):
// -t^3/2 + t^2/2 + t; lane 2 (tap 1): t^3/2 - t^2 - t/2 + 1; lane 3 (tap 0):
// -t^3/6 + t^2/2 - t/3.
alignas(16) inline constexpr float CUBC0[4] = {0.0f, 0.0f, 1.0f, 0.0f};
alignas(16) inline constexpr float CUBC1[4] = {-1.0f / 6.0f, 1.0f, -0.5f, -1.0f / 3.0f};
alignas(16) inline constexpr float CUBC2[4] = {0.0f, 0.5f, -1.0f, 0.5f};
alignas(16) inline constexpr float CUBC3[4] = {1.0f / 6.0f, -0.5f, 0.5f, -1.0f / 6.0f};
