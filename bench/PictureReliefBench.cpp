// A 24-megapixel colour photo (6000 x 4000, written by the benchmark through libjpeg at quality
// 90 and 300 dots per inch) made the working relief, beside libjpeg's decoding of the same file
// alone in the same run: the relief's share is the grey conversion and the writing of 48 MB of
// heights.
#include "bench/BenchFolder.h"
#include "state/WorkFiles.h"
#include "vectordata/ReliefPictures.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace vumo::bench {
namespace {

constexpr int kWidth = 6000, kHeight = 4000;
constexpr char kPhoto[] = "BENCH.JPG";

// A photo-like picture: smooth shading with a fine texture, so that the coder has work to do.
void WritePhoto() {
    FILE* out = std::fopen(kPhoto, "wb");
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, out);
    c.image_width = kWidth, c.image_height = kHeight;
    c.input_components = 3, c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    c.density_unit = 1, c.X_density = 300, c.Y_density = 300;
    jpeg_start_compress(&c, TRUE);
    std::vector<JSAMPLE> row(size_t{kWidth} * 3);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const double shade = 0.5 + 0.5 * std::sin(x * 0.002) * std::cos(y * 0.003);
            const int texture = (x * 7 + y * 13) % 17;
            row[size_t(x) * 3] = JSAMPLE(std::lround(shade * 200) + texture);
            row[size_t(x) * 3 + 1] = JSAMPLE(std::lround(shade * 180) + texture);
            row[size_t(x) * 3 + 2] = JSAMPLE(std::lround((1 - shade) * 150) + texture);
        }
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&c, &p, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::fclose(out);
}

struct TPhoto {
    BenchFolder folder{"vumo-picture-relief-bench"};
    TPhoto() { WritePhoto(); }
};

TPhoto& Photo() {
    static TPhoto photo;
    return photo;
}

void BM_LibjpegDecodeAlone(benchmark::State& state) {
    Photo();
    std::vector<JSAMPLE> row(size_t{kWidth} * 3);
    for (auto _ : state) {
        FILE* in = std::fopen(kPhoto, "rb");
        jpeg_decompress_struct d{};
        jpeg_error_mgr err{};
        d.err = jpeg_std_error(&err);
        jpeg_create_decompress(&d);
        jpeg_stdio_src(&d, in);
        jpeg_read_header(&d, TRUE);
        jpeg_start_decompress(&d);
        while (d.output_scanline < d.output_height) {
            JSAMPROW p = row.data();
            jpeg_read_scanlines(&d, &p, 1);
        }
        jpeg_finish_decompress(&d);
        jpeg_destroy_decompress(&d);
        std::fclose(in);
        benchmark::DoNotOptimize(row.data());
    }
}
BENCHMARK(BM_LibjpegDecodeAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_JpegIntoWorkRelief(benchmark::State& state) {
    Photo();
    for (auto _ : state)
        if (!GreyRasterToRelief(Str255(kPhoto), PictureJpeg, kWorkReliefFile))
            state.SkipWithError("the photo gave no relief");
}
BENCHMARK(BM_JpegIntoWorkRelief)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
} // namespace vumo::bench
