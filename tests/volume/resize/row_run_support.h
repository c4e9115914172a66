// Test support for the one-row kernels: input runs that end exactly where their
// allocation ends (so a sanitizer build catches any read past them), the widths
// and misalignments every kernel is swept over, and random fills.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <random>
#include <vector>

namespace row_test {

// Bytes that start `offset` past a 16-byte boundary and end at the end of their
// allocation.
class InputRun {
 public:
  InputRun(size_t bytes, size_t offset)
      : base_(static_cast<uint8_t*>(::operator new(offset + bytes + (bytes == 0), std::align_val_t(16)))),
        data_(base_ + offset),
        bytes_(bytes) {}
  ~InputRun() { ::operator delete(base_, std::align_val_t(16)); }
  InputRun(const InputRun&) = delete;
  InputRun& operator=(const InputRun&) = delete;
  uint8_t* data() { return data_; }
  const uint8_t* data() const { return data_; }
  size_t size() const { return bytes_; }

 private:
  uint8_t* base_;
  uint8_t* data_;
  size_t bytes_;
};

// Pixel counts: every width 1-40 and a few longer runs that reach several
// blocks of the widest bodies.
inline std::vector<int> SweepWidths() {
  std::vector<int> w;
  for (int i = 1; i <= 40; ++i) w.push_back(i);
  for (int i : {47, 48, 49, 63, 64, 65, 100, 129}) w.push_back(i);
  return w;
}

// Offsets from a 16-byte boundary that keep a pointer on its sample size.
inline std::vector<size_t> SampleOffsets(size_t sampleBytes) {
  std::vector<size_t> o;
  for (size_t i = 0; i < 16; i += sampleBytes) o.push_back(i);
  return o;
}

inline void FillRandom(uint8_t* p, size_t n, std::mt19937& rng) {
  for (size_t i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(rng());
}

}  // namespace row_test
