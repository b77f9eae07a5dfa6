// The window sums through FFTW: the values and the members go through one complex transform (the
// values as the real part, the members as the imaginary part), are multiplied by the window's
// transform (real, as the window is even) and come back through the inverse transform.
#include "relief/core/WindowSums.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

namespace vumo {

namespace {

// FFTW's planner is not reentrant; executing a plan is.
std::mutex& PlannerLock() {
    static std::mutex m;
    return m;
}

struct TFftwFree {
    void operator()(void* p) const { fftw_free(p); }
};
struct TPlanDestroy {
    void operator()(fftw_plan p) const {
        const std::lock_guard<std::mutex> lock(PlannerLock());
        fftw_destroy_plan(p);
    }
};
using TPlan = std::unique_ptr<std::remove_pointer_t<fftw_plan>, TPlanDestroy>;

// The smallest length of at least n whose factors are 2, 3, 5 and 7 only (the quick ones).
int32_t TransformLength(int32_t n) {
    for (int32_t m = std::max(n, 1);; ++m) {
        int32_t k = m;
        for (const int32_t f : {2, 3, 5, 7})
            while (k % f == 0) k /= f;
        if (k == 1) return m;
    }
}

} // namespace

bool WindowSumsPayOff(int64_t points, int32_t ex, int32_t ey, int32_t rows, int32_t columns) {
    const int32_t lx = std::min(ex, columns), ly = std::min(ey, rows);
    const double direct = double(points) * double(2 * lx - 1) * double(2 * ly - 1);
    const double cells = double(TransformLength(rows + ly - 1)) * TransformLength(columns + lx - 1);
    // Three transforms of about 5 n log n operations each, against one multiply-add a cell.
    return direct > 16 * cells * std::log2(std::max(cells, 2.0));
}

void WindowSums(int32_t rows, int32_t columns, const TWindowQuarter& window,
                const std::vector<double>& values, const std::vector<double>& members,
                std::vector<double>& sums, std::vector<double>& totals) {
    const size_t n = size_t(std::max(rows, 0)) * size_t(std::max(columns, 0));
    sums.assign(n, 0.0);
    totals.assign(n, 0.0);
    if (n == 0 || values.size() != n || members.size() != n || window.W == nullptr) return;
    // Offsets beyond the rectangle join no two of its cells; with the lengths at least the
    // rectangle plus the window, no offset wraps onto another.
    const int32_t ly = std::min(window.Ey, rows), lx = std::min(window.Ex, columns);
    const int32_t p = TransformLength(rows + ly - 1), q = TransformLength(columns + lx - 1);
    const int32_t half = q / 2 + 1;
    const size_t cells = size_t(p) * size_t(q);

    std::unique_ptr<double, TFftwFree> kernel(fftw_alloc_real(cells));
    std::unique_ptr<fftw_complex, TFftwFree> spectrum(fftw_alloc_complex(size_t(p) * half));
    std::unique_ptr<fftw_complex, TFftwFree> data(fftw_alloc_complex(cells));
    TPlan forwardKernel, forward, inverse;
    {
        const std::lock_guard<std::mutex> lock(PlannerLock());
        forwardKernel.reset(
            fftw_plan_dft_r2c_2d(p, q, kernel.get(), spectrum.get(), FFTW_ESTIMATE));
        forward.reset(fftw_plan_dft_2d(p, q, data.get(), data.get(), FFTW_FORWARD, FFTW_ESTIMATE));
        inverse.reset(fftw_plan_dft_2d(p, q, data.get(), data.get(), FFTW_BACKWARD, FFTW_ESTIMATE));
    }

    double* k = kernel.get();
    std::fill(k, k + cells, 0.0);
    for (int32_t i = 0; i < ly; ++i)
        for (int32_t j = 0; j < lx; ++j) {
            const double w = window.W[size_t(i) * size_t(window.Ex) + size_t(j)];
            const size_t up = size_t(i), down = size_t((p - i) % p);
            const size_t right = size_t(j), left = size_t((q - j) % q);
            k[up * q + right] = k[up * q + left] = k[down * q + right] = k[down * q + left] = w;
        }
    fftw_execute(forwardKernel.get());

    fftw_complex* z = data.get();
    for (size_t c = 0; c < cells; ++c) z[c][0] = z[c][1] = 0.0;
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < columns; ++c) {
            const size_t from = size_t(r) * size_t(columns) + size_t(c);
            fftw_complex& to = z[size_t(r) * q + size_t(c)];
            to[0] = values[from];
            to[1] = members[from];
        }
    fftw_execute(forward.get());
    // The window's transform is real; its other half mirrors the stored one through the origin.
    const fftw_complex* s = spectrum.get();
    for (int32_t u = 0; u < p; ++u) {
        fftw_complex* row = z + size_t(u) * q;
        const fftw_complex* mirror = s + size_t((p - u) % p) * half;
        const fftw_complex* own = s + size_t(u) * half;
        for (int32_t v = 0; v < q; ++v) {
            const double f = v < half ? own[v][0] : mirror[q - v][0];
            row[v][0] *= f;
            row[v][1] *= f;
        }
    }
    fftw_execute(inverse.get());
    const double scale = 1.0 / double(cells);
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < columns; ++c) {
            const size_t to = size_t(r) * size_t(columns) + size_t(c);
            const fftw_complex& from = z[size_t(r) * q + size_t(c)];
            sums[to] = from[0] * scale;
            totals[to] = from[1] * scale;
        }
}

} // namespace vumo
