// Buffers with sentinel bytes on both sides and an adjustable misalignment, for
// checking that a kernel writes exactly its output and nothing around it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace testing_support {

constexpr uint8_t kGuardByte = 0xA5;
constexpr size_t kGuardBytes = 64;

template <class T>
class Guarded {
 public:
  // count elements starting offsetBytes past a 64-byte boundary.
  explicit Guarded(size_t count, size_t offsetBytes = 0, uint8_t fill = 0x33)
      : count_(count), offset_(offsetBytes) {
    storage_.resize(kGuardBytes * 2 + offsetBytes + count * sizeof(T) + kGuardBytes + 64);
    const uintptr_t raw = reinterpret_cast<uintptr_t>(storage_.data());
    const uintptr_t base = (raw + 63) & ~uintptr_t(63);
    begin_ = reinterpret_cast<uint8_t*>(base) + kGuardBytes + offsetBytes;
    std::memset(storage_.data(), kGuardByte, storage_.size());
    std::memset(begin_, fill, count * sizeof(T));
  }

  T* data() { return reinterpret_cast<T*>(begin_); }
  const T* data() const { return reinterpret_cast<const T*>(begin_); }
  size_t size() const { return count_; }
  T& operator[](size_t i) { return data()[i]; }
  const T& operator[](size_t i) const { return data()[i]; }
  uint8_t* bytes() { return begin_; }
  size_t sizeBytes() const { return count_ * sizeof(T); }

  // True when the guard regions just before and after the data are intact.
  bool GuardsIntact() const {
    for (size_t i = 1; i <= kGuardBytes; ++i)
      if (begin_[-static_cast<ptrdiff_t>(i)] != kGuardByte) return false;
    const uint8_t* end = begin_ + count_ * sizeof(T);
    for (size_t i = 0; i < kGuardBytes; ++i)
      if (end[i] != kGuardByte) return false;
    return true;
  }

  std::vector<uint8_t> Snapshot() const {
    return std::vector<uint8_t>(begin_, begin_ + count_ * sizeof(T));
  }
  bool Unchanged(const std::vector<uint8_t>& snap) const {
    if (snap.size() != sizeBytes()) return false;
    return snap.empty() || std::memcmp(snap.data(), begin_, snap.size()) == 0;
  }

 private:
  size_t count_;
  size_t offset_;
  std::vector<uint8_t> storage_;
  uint8_t* begin_;
};

}  // namespace testing_support
