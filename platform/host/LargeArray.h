// Large arrays whose pages are asked for in 2 MB pieces.
#pragma once

#include "platform/host/HostMemory.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

namespace vumo {

// The allocator of arrays that grow with a drawing or a grid: blocks of 2 MB and more are aligned
// to large pages and asked for them, so that filling them takes one page fault per 2 MB instead of
// one per 4 KB, which on large inputs costs more than the work done in them.
template <class T> struct TLargeAllocator {
    using value_type = T;
    static constexpr size_t kLargePage = host::kLargePage;
    TLargeAllocator() = default;
    template <class U> TLargeAllocator(const TLargeAllocator<U>&) {}
    // A large block comes from the ordinary heap, over-sized so that an aligned stretch fits;
    // the block's own address is kept just before that stretch.
    T* allocate(size_t n) {
        const size_t bytes = n * sizeof(T);
        if (bytes < kLargePage) return static_cast<T*>(::operator new(bytes));
        const size_t rounded = (bytes + kLargePage - 1) / kLargePage * kLargePage;
        char* block = static_cast<char*>(::operator new(rounded + kLargePage + sizeof(void*)));
        const uintptr_t at = (reinterpret_cast<uintptr_t>(block) + sizeof(void*) + kLargePage - 1) &
                             ~(kLargePage - 1);
        char* aligned = block + (at - reinterpret_cast<uintptr_t>(block));
        std::memcpy(aligned - sizeof(void*), &block, sizeof(void*));
        host::AdviseLargePages(aligned, rounded);
        return reinterpret_cast<T*>(aligned);
    }
    void deallocate(T* p, size_t n) {
        if (n * sizeof(T) < kLargePage) {
            ::operator delete(p);
            return;
        }
        void* block;
        std::memcpy(&block, reinterpret_cast<char*>(p) - sizeof(void*), sizeof(void*));
        ::operator delete(block);
    }
    bool operator==(const TLargeAllocator&) const { return true; }
};
template <class T> using TLargeArray = std::vector<T, TLargeAllocator<T>>;

// A large array left unfilled, for contents written before they are read: filling it first
// only doubled the writes to pages the system hands out zeroed anyway.
template <class T> struct TLargeFree {
    size_t count = 0;
    void operator()(T* p) const { TLargeAllocator<T>().deallocate(p, count); }
};
template <class T> using TLargeBlock = std::unique_ptr<T[], TLargeFree<T>>;
template <class T> TLargeBlock<T> MakeLargeBlock(size_t n) {
    static_assert(std::is_trivially_default_constructible_v<T>);
    return TLargeBlock<T>(TLargeAllocator<T>().allocate(n), TLargeFree<T>{n});
}

} // namespace vumo
