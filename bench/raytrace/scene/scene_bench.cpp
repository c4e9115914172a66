// Scene preparation per triangle on a mesh of about 10^6 triangles.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/raytrace/scenes.h"
#include "core/zylcore.h"
#include "zylr.h"

namespace {

// Times three mesh preparation calls, each over one shared terrain mesh. The mesh is built on the
// first call and kept for the process, so each benchmark times the library call on the same
// vertices and triangles, and output buffers are allocated before the timed loop. Rates are per
// triangle, or per vertex for the bounding box.
const rt_bench::Mesh& Mesh() {
  static const rt_bench::Mesh t = rt_bench::MakeTerrain(708);  // 1,002,528 triangles
  return t;
}

void BM_TriangleAccelInit(benchmark::State& state) {
  const rt_bench::Mesh& t = Mesh();
  std::vector<TriangleAccel> accel(static_cast<size_t>(t.nTri()));
  for (auto _ : state) {
    zylrTriangleAccelInit(accel.data(), t.vertices.data(), t.triangles.data(), t.nTri());
    benchmark::DoNotOptimize(accel.data());
  }
  state.SetItemsProcessed(state.iterations() * t.nTri());
}
BENCHMARK(BM_TriangleAccelInit)->Unit(benchmark::kMillisecond);

void BM_SetBoundBox(benchmark::State& state) {
  const rt_bench::Mesh& t = Mesh();
  BoundBox box;
  for (auto _ : state) {
    zylrSetBoundBox_32f(t.vertices.data(), t.nVert(), &box);
    benchmark::DoNotOptimize(box);
  }
  state.SetItemsProcessed(state.iterations() * t.nVert());
}
BENCHMARK(BM_SetBoundBox)->Unit(benchmark::kMillisecond);

// Argument: thread count (0: the runtime's default).
void BM_TriangleNormal(benchmark::State& state) {
  const rt_bench::Mesh& t = Mesh();
  std::vector<float> normals(static_cast<size_t>(t.nTri()) * 3);
  zylSetNumThreads(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    zylrTriangleNormal_32f(t.vertices.data(), t.triangles.data(), normals.data(), t.nTri());
    benchmark::DoNotOptimize(normals.data());
  }
  // The thread count is global to the library, so it goes back to the default for whatever runs
  // next.
  zylSetNumThreads(0);
  state.SetItemsProcessed(state.iterations() * t.nTri());
}
// Wall time is measured because the main thread's CPU time would miss work done on other threads.
BENCHMARK(BM_TriangleNormal)->Arg(1)->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
