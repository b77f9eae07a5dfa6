// The window sums through FFTW: the values and the members go through one complex transform (the
// values as the real part, the members as the imaginary part), are multiplied by the window's
// transform and come back through the inverse transform. The window is even in both axes, so that
// its transform is real and even too: a cosine transform of one quarter of it gives it.
#include "relief/core/WindowSums.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <mutex>

namespace vumo {

namespace {

// FFTW's planner is not reentrant; executing a plan is.
std::mutex& PlannerLock() {
    static std::mutex m;
    return m;
}

// The smallest even length of at least n whose factors are 2, 3, 5 and 7 only (the quick ones).
int32_t TransformLength(int32_t n) {
    for (int32_t m = std::max(n, 2) + (std::max(n, 2) & 1);; m += 2) {
        int32_t k = m;
        for (const int32_t f : {2, 3, 5, 7})
            while (k % f == 0) k /= f;
        if (k == 1) return m;
    }
}

// Plans made and destroyed under the lock; executed outside it.
fftw_plan Plan(const std::function<fftw_plan()>& make) {
    const std::lock_guard<std::mutex> lock(PlannerLock());
    return make();
}
void Destroy(fftw_plan plan) {
    const std::lock_guard<std::mutex> lock(PlannerLock());
    fftw_destroy_plan(plan);
}

} // namespace

bool WindowSumsPayOff(int64_t points, int32_t ex, int32_t ey, int32_t rows, int32_t columns) {
    const int32_t lx = std::min(ex, columns), ly = std::min(ey, rows);
    const double direct = double(points) * double(2 * lx - 1) * double(2 * ly - 1);
    const double cells = double(TransformLength(rows + ly - 1)) * TransformLength(columns + lx - 1);
    // Two complex transforms of about 5 n log n operations each, against one multiply-add a cell.
    return direct > 16 * cells * std::log2(std::max(cells, 2.0));
}

// Offsets beyond the rectangle join no two of its cells; with the lengths at least the rectangle
// plus the window, no offset wraps onto another.
TWindowSums::TWindowSums(int32_t rows, int32_t columns, const TWindowQuarter& window)
    : rows_(std::max(rows, 1)), columns_(std::max(columns, 1)),
      p_(TransformLength(rows_ + std::min(window.Ey, rows_) - 1)),
      q_(TransformLength(columns_ + std::min(window.Ex, columns_) - 1)),
      scale_(1.0 / (double(p_) * double(q_))), window_(window),
      data_(2 * size_t(p_) * size_t(q_), 0.0) {}

void TWindowSums::Run() {
    // The window's transform: the cosine transform of its quarter of (p / 2 + 1) x (q / 2 + 1).
    const int32_t hp = p_ / 2 + 1, hq = q_ / 2 + 1;
    TLargeArray<double> spectrum(size_t(hp) * size_t(hq), 0.0);
    const int32_t ly = std::min(window_.Ey, rows_), lx = std::min(window_.Ex, columns_);
    if (window_.W != nullptr)
        for (int32_t i = 0; i < ly; ++i)
            for (int32_t j = 0; j < lx; ++j)
                spectrum[size_t(i) * size_t(hq) + size_t(j)] =
                    window_.W[size_t(i) * size_t(window_.Ex) + size_t(j)];
    fftw_complex* z = reinterpret_cast<fftw_complex*>(data_.data());
    const fftw_plan cosine = Plan([&] {
        return fftw_plan_r2r_2d(hp, hq, spectrum.data(), spectrum.data(), FFTW_REDFT00,
                                FFTW_REDFT00, FFTW_ESTIMATE);
    });
    fftw_execute(cosine);
    Destroy(cosine);
    const fftw_plan forward =
        Plan([&] { return fftw_plan_dft_2d(p_, q_, z, z, FFTW_FORWARD, FFTW_ESTIMATE); });
    fftw_execute(forward);
    Destroy(forward);
    for (int32_t u = 0; u < p_; ++u) {
        double* row = data_.data() + 2 * size_t(u) * size_t(q_);
        const double* f = spectrum.data() + size_t(std::min(u, p_ - u)) * size_t(hq);
        for (int32_t v = 0; v < q_; ++v) {
            const double k = f[std::min(v, q_ - v)];
            row[2 * v] *= k;
            row[2 * v + 1] *= k;
        }
    }
    const fftw_plan inverse =
        Plan([&] { return fftw_plan_dft_2d(p_, q_, z, z, FFTW_BACKWARD, FFTW_ESTIMATE); });
    fftw_execute(inverse);
    Destroy(inverse);
}

} // namespace vumo
