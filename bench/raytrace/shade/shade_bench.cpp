// Per-ray shading helpers, four-wide path (through the exported call, on
// aligned planes) against the scalar kernel, in bytes moved per second, beside
// a plain a = b + k*c loop as the bandwidth yardstick.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "raytrace/shade/shade.h"
#include "zylr.h"

namespace {

// Aligned planes of n elements, released with the set.
class Planes {
 public:
  // Float values repeat with period 101 along a plane and are shifted by 11 steps from one plane
  // to the next. They run from 0.5 to just under 1.5, so no element is zero or negative; plane 1
  // starts at 0.5 + 11/101, about 0.609.
  Planes(int64_t n, int floats, int ints) {
    for (int k = 0; k < floats; ++k) {
      float* p = static_cast<float*>(Alloc(n));
      for (int64_t i = 0; i < n; ++i) p[i] = 0.5f + static_cast<float>((i * 37 + k * 11) % 101) / 101.0f;
      f_.push_back(p);
    }
    for (int k = 0; k < ints; ++k) {
      int32_t* p = static_cast<int32_t*>(Alloc(n));
      std::memset(p, 0, static_cast<size_t>(n) * 4);  // all active
      i_.push_back(p);
    }
  }
  ~Planes() {
    for (float* p : f_) std::free(p);
    for (int32_t* p : i_) std::free(p);
  }
  // The destructor frees raw pointers, so a copied set would free each plane twice.
  Planes(const Planes&) = delete;
  Planes& operator=(const Planes&) = delete;

  float* F(int k) { return f_[k]; }
  int32_t* I(int k) { return i_[k]; }
  // Three consecutive float planes as a P3 argument.
  float* const* P3(int k) { return f_.data() + k; }
  // Read-only view of the same three planes. As with P3, k + 2 must be a float plane the
  // constructor was asked for, since nothing checks the index; the pointer refers into f_ and is
  // valid only while the set lives.
  const float* const* C3(int k) { return const_cast<const float* const*>(P3(k)); }

 private:
  static void* Alloc(int64_t n) {
    // aligned_alloc wants a size that is a multiple of the alignment, so the byte count is rounded
    // up to 64: 5 elements take 20 bytes and get 64, while 4096 elements need 16384 and stay
    // there.
    const size_t bytes = (static_cast<size_t>(n) * 4 + 63) / 64 * 64;
    return std::aligned_alloc(64, bytes);
  }
  std::vector<float*> f_;
  std::vector<int32_t*> i_;
};

const float kPoint[3] = {0.25f, 0.5f, -0.75f};
const float kK[3] = {1e-7f, 2e-7f, -1e-7f};

// Kept out of line so that the yardstick is a real call like the helpers, and the optimizer cannot
// merge the loop into the timing code.
__attribute__((noinline)) void PlainAddScaled(float* a, const float* b, const float* c, float k,
                                              int64_t n) {
  for (int64_t i = 0; i < n; ++i) a[i] = b[i] + k * c[i];
}

// One row of the benchmark table. The plane counts size the Planes set, and a lambda may only use
// indices below them. The flag given to run picks the exported call when true and the scalar
// kernel when false.
struct Case {
  const char* name;
  int floats, ints;
  // Planes updated in place count twice. AddMulMul has seven float planes and one mask, 32 bytes,
  // plus 12 for the three planes written back, which gives 44.
  int bytesPerElement;  // streamed planes, read plus written
  // Fills what the helper needs beyond the default data; may be null.
  std::function<void(Planes&, int64_t)> prepare;
  std::function<void(Planes&, int32_t, bool)> run;
};

// Triangle numbers in runs of 16 (as neighbouring pixels hit one triangle).
void TriangleRuns(int32_t* t, int64_t n) {
  // Elements 0 to 15 get triangle 0, 16 to 31 triangle 1, and so on, so n elements use about n /
  // 16 triangles.
  for (int64_t i = 0; i < n; ++i) t[i] = static_cast<int32_t>(i / 16);
}

const std::vector<Case>& Cases() {
  // Built once and never changed afterwards, because main hands out pointers to its elements.
  static const std::vector<Case> cases = {
      {"AddScaledPlainLoop", 3, 0, 12, nullptr,
       [](Planes& d, int32_t n, bool) { PlainAddScaled(d.F(0), d.F(1), d.F(2), 1.5f, n); }},
      {"AddMulMul_32f_AC1P3IM", 7, 1, 44, nullptr,
       [](Planes& d, int32_t n, bool v) {
         if (v) zylrAddMulMul_32f_AC1P3IM(kK, d.F(0), d.C3(1), d.I(0), d.P3(4), n);
         else scalarAddMulMul_32f_AC1P3IM(kK, d.F(0), d.C3(1), d.I(0), d.P3(4), n);
       }},
      {"CastEye_32f", 3, 0, 12, nullptr,
       [](Planes& d, int32_t n, bool v) {
         const float dX[3] = {1e-3f, 0, 0}, dY[3] = {0, 1e-3f, 0};
         // Picks a square picture for each registered length: 4096 gives 64 x 64, 262144 gives 512
         // x 512 and 16 << 20 gives 4096 x 4096, so w * (n / w) covers all n elements.
         const int32_t w = n >= 4096 * 4096 ? 4096 : (n >= 512 * 512 ? 512 : 64);
         if (v) zylrCastEye_32f(kPoint, dX, dY, 1, 1, 0, 0, d.P3(0), w, n / w);
         else scalarCastEye_32f(kPoint, dX, dY, 1, 1, 0, 0, d.P3(0), w, n / w);
       }},
      {"CastReflectionRay_32f", 9, 1, 40, nullptr,
       [](Planes& d, int32_t n, bool v) {
         if (v) zylrCastReflectionRay_32f(d.C3(0), d.I(0), d.C3(3), d.P3(6), n);
         else scalarCastReflectionRay_32f(d.C3(0), d.I(0), d.C3(3), d.P3(6), n);
       }},
      {"CastShadowSO_32f", 11, 1, 52,
       [](Planes& d, int64_t n) {  // every element keeps a segment: masks stay as they are
         // Planes 1 to 3 become the constant vector (0, 1, 0). The masks must survive because the
         // same planes serve every iteration; elements masked out in the first pass would make
         // later ones cheaper.
         for (int64_t i = 0; i < n; ++i) d.F(0)[i] = -1.0f, d.F(1)[i] = 0, d.F(2)[i] = 1, d.F(3)[i] = 0;
       },
       [](Planes& d, int32_t n, bool v) {
         const float light[3] = {0, 10, 0};
         if (v) zylrCastShadowSO_32f(light, d.F(0), d.C3(1), d.C3(4), d.I(0), d.F(7), d.P3(8), n);
         else scalarCastShadowSO_32f(light, d.F(0), d.C3(1), d.C3(4), d.I(0), d.F(7), d.P3(8), n);
       }},
      {"DistAttenuationSO_32f_M", 4, 1, 20, nullptr,
       [](Planes& d, int32_t n, bool v) {
         if (v) zylrDistAttenuationSO_32f_M(kPoint, d.C3(0), d.I(0), d.F(3), n);
         else scalarDistAttenuationSO_32f_M(kPoint, d.C3(0), d.I(0), d.F(3), n);
       }},
      {"Div_32f_C1IM", 2, 1, 16,
       [](Planes& d, int64_t n) { for (int64_t i = 0; i < n; ++i) d.F(0)[i] = 1.0f; },
       [](Planes& d, int32_t n, bool v) {
         if (v) zylrDiv_32f_C1IM(d.F(0), d.I(0), d.F(1), n);  // scalar only either way
         else scalarDiv_32f_C1IM(d.F(0), d.I(0), d.F(1), n);
       }},
      {"Dot_32f_P3C1M", 7, 1, 32, nullptr,
       [](Planes& d, int32_t n, bool v) {
         if (v) zylrDot_32f_P3C1M(d.C3(0), d.C3(3), d.I(0), d.F(6), n);
         else scalarDot_32f_P3C1M(d.C3(0), d.C3(3), d.I(0), d.F(6), n);
       }},
      {"DotChangeNorm_32f_IM", 7, 1, 44, nullptr,
       [](Planes& d, int32_t n, bool v) {
         if (v) zylrDotChangeNorm_32f_IM(d.C3(0), d.I(0), d.P3(3), d.F(6), n);
         else scalarDotChangeNorm_32f_IM(d.C3(0), d.I(0), d.P3(3), d.F(6), n);
       }},
      {"HitPoint3DEpsM0_32f_M", 10, 1, 44, nullptr,
       [](Planes& d, int32_t n, bool v) {
         if (v) zylrHitPoint3DEpsM0_32f_M(d.C3(0), d.C3(3), d.F(6), d.I(0), d.P3(7), n, 0.999f);
         else scalarHitPoint3DEpsM0_32f_M(d.C3(0), d.C3(3), d.F(6), d.I(0), d.P3(7), n, 0.999f);
       }},
      {"HitPoint3DEpsS0_32f_M", 7, 1, 32, nullptr,
       [](Planes& d, int32_t n, bool v) {
         if (v) zylrHitPoint3DEpsS0_32f_M(kPoint, d.C3(0), d.F(3), d.I(0), d.P3(4), n, 0.999f);
         else scalarHitPoint3DEpsS0_32f_M(kPoint, d.C3(0), d.F(3), d.I(0), d.P3(4), n, 0.999f);
       }},
      {"Mul_32f_C1IM", 2, 1, 16,
       [](Planes& d, int64_t n) { for (int64_t i = 0; i < n; ++i) d.F(0)[i] = 1.0f; },
       [](Planes& d, int32_t n, bool v) {
         // F(0) was prepared as all ones, so repeated products leave F(1) unchanged. With the
         // default factors between 0.5 and 1.5 the values would drift towards zero or infinity
         // over many iterations.
         if (v) zylrMul_32f_C1IM(d.F(0), d.I(0), d.F(1), n);
         else scalarMul_32f_C1IM(d.F(0), d.I(0), d.F(1), n);
       }},
      {"Mul_32f_C1P3IM", 4, 1, 32,
       [](Planes& d, int64_t n) { for (int64_t i = 0; i < n; ++i) d.F(0)[i] = 1.0f; },
       [](Planes& d, int32_t n, bool v) {
         if (v) zylrMul_32f_C1P3IM(d.F(0), d.I(0), d.P3(1), n);
         else scalarMul_32f_C1P3IM(d.F(0), d.I(0), d.P3(1), n);
       }},
      // The two normal helpers also read the triangle data they gather; only
      // the streamed planes are counted.
      {"SurfFlatNormal_32f", 4, 1, 16,
       [](Planes& d, int64_t n) { TriangleRuns(d.I(0), n); },
       [](Planes& d, int32_t n, bool v) {
         // F(0) holds n floats: normals of n/3 triangles, enough for n/16.
         if (v) zylrSurfFlatNormal_32f(d.F(0), d.I(0), d.P3(1), n);
         else scalarSurfFlatNormal_32f(d.F(0), d.I(0), d.P3(1), n);
       }},
      {"SurfSmoothNormal_32f", 6, 2, 24,
       [](Planes& d, int64_t n) {
         // Triangle numbers stay near n / 16, so four entries per triangle reach only about the
         // first quarter of I(1). The entries wrap at n / 3 because each normal takes three floats
         // of F(0). Element 5, for example, is entry 1 of triangle 1 and holds 5 / 4 + 5 % 4 = 2.
         TriangleRuns(d.I(0), n);
         // I(1): four vertex-normal numbers per triangle, F(0): n/3 vertex normals.
         for (int64_t i = 0; i < n; ++i) d.I(1)[i] = static_cast<int32_t>((i / 4 + i % 4) % (n / 3));
         for (int64_t i = 0; i < n; ++i) d.F(1)[i] = 0.3f, d.F(2)[i] = 0.3f;
       },
       [](Planes& d, int32_t n, bool v) {
         const float* hit[2] = {d.F(1), d.F(2)};
         if (v) zylrSurfSmoothNormal_32f(d.F(0), d.I(1), d.I(0), hit, d.P3(3), n, 4);
         else scalarSurfSmoothNormal_32f(d.F(0), d.I(1), d.I(0), hit, d.P3(3), n, 4);
       }},
  };
  return cases;
}

// Allocation and preparation happen once, outside the timed loop, and in-place results carry over
// from one iteration to the next. The largest length needs 64 MiB per plane, so a case with 12
// planes takes 768 MiB.
void RunCase(benchmark::State& state, const Case* c, bool vector) {
  const int64_t n = state.range(0);
  Planes d(n, c->floats, c->ints);
  if (c->prepare) c->prepare(d, n);
  for (auto _ : state) {
    c->run(d, static_cast<int32_t>(n), vector);
    // Forces the writes to count as observed, so the compiler cannot drop or defer them across
    // iterations.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * n * c->bytesPerElement);
}

}  // namespace

int main(int argc, char** argv) {
  // Each registration keeps the address of c until the benchmarks run, which works because c
  // refers into the static vector and not to a copy.
  for (const Case& c : Cases()) {
    const bool plain = std::strcmp(c.name, "AddScaledPlainLoop") == 0;
    for (int vector : {1, 0}) {
      // The plain loop ignores the flag, so it is registered once, without a suffix.
      if (plain && vector == 0) continue;
      const std::string name = std::string(c.name) + (plain ? "" : vector ? "/vector" : "/scalar");
      benchmark::RegisterBenchmark(name.c_str(), &RunCase, &c, vector != 0)
          ->Arg(4096)
          ->Arg(262144)
          ->Arg(16 << 20)
          ->ArgName("len")
          ->UseRealTime();
    }
  }
  // Registration comes first, since the run below only sees benchmarks that are already
  // registered; a command-line argument the library does not know ends the program with 1.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
