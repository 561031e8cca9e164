// A table that starts all zero and costs a run only the pages it uses.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

namespace kivrande::tool {

// n values of T, all bits zero at first. The values live in a mapping of
// their own, whose pages the kernel zeroes on first touch, so a large table
// costs a run only the pages it uses (calloc would clear a table below its
// mmap threshold by hand); T must be trivially copyable, zero a valid value
// of it.
template <typename T>
class ZeroedArray {
public:
    explicit ZeroedArray(std::size_t size) : values_(map(size)), size_(size)
    {
        static_assert(std::is_trivially_copyable_v<T>);
    }
    ZeroedArray(const ZeroedArray&) = delete;
    ZeroedArray& operator=(const ZeroedArray&) = delete;
    ~ZeroedArray() { munmap(values_, size_ * sizeof(T)); }

    T& operator[](std::size_t at) const { return values_[at]; }
    std::size_t size() const { return size_; }

private:
    static T* map(std::size_t size)
    {
        if (size > SIZE_MAX / sizeof(T))
            throw std::bad_alloc();
        void* const values =
            mmap(nullptr, size * sizeof(T), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (values == MAP_FAILED)
            throw std::bad_alloc();
        return static_cast<T*>(values);
    }

    T* values_;
    std::size_t size_;
};

}  // namespace kivrande::tool
