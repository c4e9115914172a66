// Tabulated kernels of the four tricubic modes, shared by the volume remap and
// warp. Entry i (0..200) holds k(i / 100) rounded to single precision; the
// weight lookup interpolates between entries j and j + 1 and reads the pair as
// one 8-byte load, so entries 201..207 exist and are 0. The tables are built
// at compile time: nothing is initialised on first use, so any number of
// threads may read them at once.
#pragma once

constexpr int kTricubicTableEntries = 208;
constexpr int kTricubicTableLast = 200;        // distance 2.0: k is 0 from there on
constexpr float kTricubicTableScale = 100.0f;  // entries per voxel of distance

struct alignas(16) TricubicTable {
  float v[kTricubicTableEntries];
};
static_assert(sizeof(TricubicTable) == 832);

// Four-point Lagrange interpolation through the taps at -1, 0, 1, 2.
constexpr double LagrangeCubicKernel(double t) {
  if (t < 1.0) return ((0.5 * t - 1.0) * t - 0.5) * t + 1.0;
  if (t < 2.0) return -(t - 1.0) * (t - 2.0) * (t - 3.0) / 6.0;
  return 0.0;
}

// The Mitchell-Netravali family of cubics with parameters B and C.
constexpr double BCCubicKernel(double b, double c, double t) {
  if (t < 1.0)
    return ((12.0 - 9.0 * b - 6.0 * c) * t * t * t + (-18.0 + 12.0 * b + 6.0 * c) * t * t +
            (6.0 - 2.0 * b)) /
           6.0;
  if (t < 2.0)
    return ((-b - 6.0 * c) * t * t * t + (6.0 * b + 30.0 * c) * t * t + (-12.0 * b - 48.0 * c) * t +
            (8.0 * b + 24.0 * c)) /
           6.0;
  return 0.0;
}

constexpr double BSplineKernel(double t) { return BCCubicKernel(1.0, 0.0, t); }
constexpr double CatmullRomKernel(double t) { return BCCubicKernel(0.0, 0.5, t); }
constexpr double MitchellKernel(double t) { return BCCubicKernel(0.5, 0.3, t); }

constexpr TricubicTable MakeTricubicTable(double (*k)(double)) {
  TricubicTable t{};
  for (int i = 0; i <= kTricubicTableLast; ++i) t.v[i] = float(k(i / 100.0));
  return t;
}

// InterCubic, InterBSpline (B = 1, C = 0), InterCatmullRom (B = 0, C = 1/2),
// InterBCCubic (B = 1/2, C = 3/10).
inline constexpr TricubicTable tblC0 = MakeTricubicTable(LagrangeCubicKernel);
inline constexpr TricubicTable tblC1 = MakeTricubicTable(BSplineKernel);
inline constexpr TricubicTable tblC2 = MakeTricubicTable(CatmullRomKernel);
inline constexpr TricubicTable tblC3 = MakeTricubicTable(MitchellKernel);
