// Peer: VTK's vtkImageReslice on the same 256^3 samples and back maps
// (nearest, linear, cubic), at one and all threads, in Mvox/s of the output.
// Built only when CMake finds VTK.
#include <benchmark/benchmark.h>
#include <vtkImageData.h>
#include <vtkImageReslice.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "bench/volume/transform/warp_bench_data.h"
#include "zylr.h"

namespace {

using warp_bench::kN;

// Copies the samples into an image VTK owns. The memcpy takes its length from the source vector,
// so that must hold exactly kN^3 samples of T.
template <class T>
vtkSmartPointer<vtkImageData> SourceImage() {
  const warp_bench::Volume<T>& v = warp_bench::SourceOf<T>();
  auto image = vtkSmartPointer<vtkImageData>::New();
  image->SetDimensions(kN, kN, kN);
  // Float is tested first, then size decides: uint8_t gives VTK_UNSIGNED_CHAR, and uint16_t falls
  // through to VTK_UNSIGNED_SHORT.
  const int type = std::is_same_v<T, float>
                       ? VTK_FLOAT
                       : (sizeof(T) == 1 ? VTK_UNSIGNED_CHAR : VTK_UNSIGNED_SHORT);
  image->AllocateScalars(type, 1);
  std::memcpy(image->GetScalarPointer(), v.data.data(), v.data.size() * sizeof(T));
  return image;
}

template <class T>
void BM_VtkImageReslice(benchmark::State& state) {
  const int kind = int(state.range(0)), mode = int(state.range(1));
  const int threads = warp_bench::ThreadsOf(state.range(2));
  double b[12];
  warp_bench::BackOf(kind, b);
  vtkNew<vtkMatrix4x4> back;  // output voxel to input voxel (unit spacing, origin 0)
  // Only the top three rows are written; a new vtkMatrix4x4 is the identity, so the last row stays
  // 0 0 0 1.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) back->SetElement(i, j, b[4 * i + j]);
  vtkNew<vtkTransform> transform;
  transform->SetMatrix(back);
  vtkSmartPointer<vtkImageData> image = SourceImage<T>();
  vtkNew<vtkImageReslice> reslice;
  reslice->SetInputData(image);
  // VTK applies this transform to output points to find input points, hence the back map.
  reslice->SetResliceTransform(transform);
  // Pins the output to the source grid, so every matrix produces the kN^3 voxels the rate counts.
  reslice->SetOutputExtent(0, kN - 1, 0, kN - 1, 0, kN - 1);
  reslice->SetOutputSpacing(1, 1, 1);
  reslice->SetOutputOrigin(0, 0, 0);
  if (mode == InterNearest) reslice->SetInterpolationModeToNearestNeighbor();
  if (mode == InterLinear) reslice->SetInterpolationModeToLinear();
  if (mode == InterCubic) reslice->SetInterpolationModeToCubic();
  // With SMP off, VTK splits the work through its own multithreader, which obeys
  // SetNumberOfThreads.
  reslice->SetEnableSMP(false);
  reslice->SetNumberOfThreads(threads);
  for (auto _ : state) {
    // Without this, Update would find the output current after the first pass and time nothing.
    reslice->Modified();
    reslice->Update();
    benchmark::DoNotOptimize(reslice->GetOutput()->GetScalarPointer());
  }
  const double voxels = double(state.iterations()) * double(warp_bench::kVoxels);
  state.counters["Mvox/s"] = benchmark::Counter(voxels / 1e6, benchmark::Counter::kIsRate);
  state.counters["threads"] = threads;
  state.SetLabel(warp_bench::kMatrixNames[kind]);
}

// Registers 4 matrices x 3 modes x 2 thread settings = 24 cases per sample type.
void VtkCases(benchmark::internal::Benchmark* b) {
  for (int kind = 0; kind < warp_bench::kMatrixKinds; ++kind)
    for (int mode : {InterNearest, InterLinear, InterCubic})
      for (int threads : {1, 0}) b->Args({kind, mode, threads});
  // Rates use wall time, since CPU time of the calling thread would miss the workers.
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK_TEMPLATE(BM_VtkImageReslice, uint8_t)->Apply(VtkCases);
BENCHMARK_TEMPLATE(BM_VtkImageReslice, uint16_t)->Apply(VtkCases);
BENCHMARK_TEMPLATE(BM_VtkImageReslice, float)->Apply(VtkCases);

}  // namespace
