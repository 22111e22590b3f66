#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

// The memory of a WorkBuffer; throws std::bad_alloc when it is not to be had.
void* AllocateWorkBytes(std::size_t bytes);
void FreeWorkBytes(void* p);

// A large array of plain values for one computation, left uninitialised and placed on
// transparent huge pages where the system grants them: first touching tens of MiB of 4 KiB
// pages costs more here than the work done on them.
template <typename T>
class WorkBuffer {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

  public:
    WorkBuffer() = default;
    explicit WorkBuffer(std::size_t size)
        : data_(static_cast<T*>(AllocateWorkBytes(size * sizeof(T)))), size_(size) {}

    T* data() { return data_.get(); }
    const T* data() const { return data_.get(); }
    std::size_t size() const { return size_; }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    T* begin() { return data(); }
    T* end() { return data() + size_; }

  private:
    struct Free {
        void operator()(T* p) const { FreeWorkBytes(p); }
    };
    std::unique_ptr<T[], Free> data_;
    std::size_t size_ = 0;
};
