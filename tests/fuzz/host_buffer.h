// Host buffers for the fuzzers: each one a heap allocation of exactly the declared words,
// optionally followed by guard words, with chosen words inside it fenced off as gaps. Guards and
// gaps hold a pattern and are poisoned for AddressSanitizer, so any read or write of them is
// reported at once; intact() also compares them with the pattern, which catches a write where
// the build has no AddressSanitizer.
#pragma once

#include <sanitizer/asan_interface.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace lp::fuzz {

inline constexpr uint64_t kGuardPattern = 0x5A17C0DEF00DFACEull;
inline constexpr std::size_t kGuardWords = 4;

// T is an 8-byte word type (double or int64_t).
template <class T>
class HostBuffer {
  static_assert(sizeof(T) == 8, "a host buffer holds 8-byte words");

 public:
  HostBuffer() = default;
  // words: the declared length; guards: fenced words after it (in the same allocation).
  explicit HostBuffer(std::size_t words, std::size_t guards = 0)
      : words_(words), guards_(guards), data_(new T[words + guards]()) {
    for (std::size_t k = words; k < words + guards; ++k) fence(k);
  }
  HostBuffer(HostBuffer&&) = default;
  HostBuffer& operator=(HostBuffer&& other) noexcept {
    release();
    words_ = other.words_;
    guards_ = other.guards_;
    gaps_ = std::move(other.gaps_);
    data_ = std::move(other.data_);
    return *this;
  }
  ~HostBuffer() { release(); }

  // Fences word k (inside the declared words) as a gap the procedure must not touch.
  void gap(std::size_t k) {
    gaps_.push_back(k);
    fence(k);
  }
  T* data() { return data_.get(); }
  std::size_t size() const { return words_; }
  T& operator[](std::size_t k) { return data_[k]; }

  // Every gap and guard still holds the pattern (and stays fenced).
  bool intact() const {
    bool ok = true;
    for (std::size_t k : gaps_) ok = check(k) && ok;
    for (std::size_t k = words_; k < words_ + guards_; ++k) ok = check(k) && ok;
    return ok;
  }

 private:
  void fence(std::size_t k) {
    std::memcpy(&data_[k], &kGuardPattern, sizeof kGuardPattern);
    ASAN_POISON_MEMORY_REGION(&data_[k], sizeof(T));
  }
  bool check(std::size_t k) const {
    ASAN_UNPOISON_MEMORY_REGION(&data_[k], sizeof(T));
    const bool same = std::memcmp(&data_[k], &kGuardPattern, sizeof kGuardPattern) == 0;
    ASAN_POISON_MEMORY_REGION(&data_[k], sizeof(T));
    return same;
  }
  void release() {
    if (data_) ASAN_UNPOISON_MEMORY_REGION(data_.get(), (words_ + guards_) * sizeof(T));
    data_.reset();
  }

  std::size_t words_ = 0;
  std::size_t guards_ = 0;
  std::vector<std::size_t> gaps_;
  std::unique_ptr<T[]> data_;
};

// Reads a fuzzer's bytes in order; past the end every byte is 0.
class ByteReader {
 public:
  ByteReader(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  template <class T>
  T raw() {
    unsigned char bytes[sizeof(T)];
    for (unsigned char& b : bytes) b = byte();
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
  }
  bool done() const { return at_ >= size_; }
  std::size_t left() const { return at_ < size_ ? size_ - at_ : 0; }

 private:
  const uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

}  // namespace lp::fuzz
