// Peer: VTK's vtkImageConvolve on the same 256^3 16s samples and taps (as
// doubles), at one and all threads, in voxels per second. Built only when
// CMake finds VTK.
#include <benchmark/benchmark.h>
#include <vtkImageConvolve.h>
#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkSmartPointer.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/volume/transform/filter_bench_data.h"

namespace {

using filter_bench::kSize;

// The destination block of the shared source as a 256^3 VTK image.
vtkSmartPointer<vtkImageData> SourceImage() {
  const filter_bench::Volumes& v = filter_bench::Shared();
  auto image = vtkSmartPointer<vtkImageData>::New();
  image->SetDimensions(kSize, kSize, kSize);
  image->AllocateScalars(VTK_SHORT, 1);
  auto* out = static_cast<int16_t*>(image->GetScalarPointer());
  // Rows are copied one at a time because source rows lie 262 samples apart and image rows 256.
  // Source() already points past the halo, so the image holds the inner block without it.
  for (int z = 0; z < kSize; ++z)
    for (int y = 0; y < kSize; ++y)
      std::memcpy(out + (size_t(z) * kSize + y) * kSize,
                  v.Source()[z] + ptrdiff_t(y) * filter_bench::kSrc, sizeof(int16_t) * kSize);
  return image;
}

void BM_VtkImageConvolve(benchmark::State& state) {
  const int kernel = int(state.range(0));
  const int threads = filter_bench::ThreadsOf(state.range(1));
  const std::vector<int32_t> taps = filter_bench::KernelTaps(kernel);
  const std::vector<double> k(taps.begin(), taps.end());
  vtkSmartPointer<vtkImageData> image = SourceImage();
  vtkNew<vtkImageConvolve> conv;
  conv->SetInputData(image);
  const VolumeSize size = filter_bench::KernelSize(kernel);
  // Width alone picks the setter, so the kernel has to be a cube: index 3, which is 3x3x5, would
  // pass this test for width 3 and be read as 3x3x3.
  if (size.width == 3) conv->SetKernel3x3x3(k.data());
  if (size.width == 5) conv->SetKernel5x5x5(k.data());
  if (size.width == 7) conv->SetKernel7x7x7(k.data());
  // With SMP off, VTK splits the work through its own multithreader, which is what
  // SetNumberOfThreads controls.
  conv->SetEnableSMP(false);
  conv->SetNumberOfThreads(threads);
  for (auto _ : state) {
    // Update() does nothing when the output is newer than the filter and its input. Marking the
    // filter as modified makes every iteration compute again.
    conv->Modified();
    conv->Update();
    benchmark::DoNotOptimize(conv->GetOutput()->GetScalarPointer());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kSize) * kSize * kSize);
  state.SetLabel(filter_bench::KernelName(kernel));
  state.counters["threads"] = threads;
}

// Indices 1, 2 and 4 are the 3, 5 and 7 cubes, the sizes for which BM_VtkImageConvolve has a
// setter.
void VtkCases(benchmark::internal::Benchmark* b) {
  for (int threads : {1, 0})
    for (int kernel : {1, 2, 4}) b->Args({kernel, threads});
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}

// Registration runs during static initialisation, so linking this unit into a binary that has a
// main is enough to add the benchmark.
BENCHMARK(BM_VtkImageConvolve)->Apply(VtkCases);

}  // namespace
