// Large pages for large buffers. On a virtual machine the first touch of a 4 KB page can cost
// tens of microseconds, more than the work done in it: a buffer that grows with a drawing is
// better filled in 2 MB pages, one fault each.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vumo::host {

inline constexpr size_t kLargePage = size_t{2} << 20;

// Asks for large pages for the whole 2 MB pieces of a block whose pages are not yet touched; a
// block smaller than that, or a piece already touched, is left as it is.
inline void AdviseLargePages(const void* block, size_t bytes) {
    const auto at = reinterpret_cast<uintptr_t>(block);
    const uintptr_t begin = (at + kLargePage - 1) & ~(kLargePage - 1);
    const uintptr_t end = (at + bytes) & ~(kLargePage - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// Room for n items in v, its fresh pages asked for as large pages, before v is filled.
template <class T, class A> void ReserveLarge(std::vector<T, A>& v, size_t n) {
    if (n <= v.capacity()) return;
    v.reserve(n);
    AdviseLargePages(v.data(), v.capacity() * sizeof(T));
}

} // namespace vumo::host
