// Scaling an 800x600 background to the canvas of common screens, and a button's picture to its
// size on a 1920x1080 screen: the vector code beside the plain loops it must match, in one run.
// Backdrop: a window's first paint, an opaque 800x600 picture (a JPEG) scaled into a band of rows.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "canvas/backdrop.h"
#include "canvas/image_scale.h"

namespace {

platform::Image picture(int width, int height) {
    platform::Image image;
    image.width = width;
    image.height = height;
    image.bytes.resize(static_cast<std::size_t>(width) * height * 4);
    std::uint32_t v = 12345;
    for (std::size_t i = 0; i < image.bytes.size(); ++i) {
        v = v * 1664525u + 1013904223u;
        // Opaque like a photograph, but for a quarter of transparent pixels in every fourth row.
        image.bytes[i] = i % 4 == 3 ? ((i / 4 / width) % 4 == 0 && (v >> 24) < 64 ? 0 : 255)
                                   : static_cast<std::uint8_t>(v >> 24);
    }
    return image;
}

template <bool Plain>
void Scale(benchmark::State& state) {
    const int sw = static_cast<int>(state.range(0)), sh = static_cast<int>(state.range(1));
    const int w = static_cast<int>(state.range(2)), h = static_cast<int>(state.range(3));
    const platform::Image image = picture(sw, sh);
    std::uint64_t sum = 0;
    auto take = [&](int, const std::uint32_t* row) { sum += row[0]; };
    for (auto _ : state) {
        if constexpr (Plain)
            canvas::detail::scaleImagePartPlain(image, w, h, {0, 0, w, h}, take);
        else
            canvas::scaleImagePart(image, w, h, {0, 0, w, h}, take);
    }
    benchmark::DoNotOptimize(sum);
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Args({800, 600, 1024, 768})->Args({800, 600, 1440, 1080})->Args({153, 169, 275, 304});
    b->Unit(benchmark::kMillisecond);
}

void Backdrop(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    platform::Image image = picture(800, 600);
    image.layout = platform::Image::Layout::Rgb;
    image.bytes.resize(800u * 600u * 3u);
    constexpr int kBandRows = 32;
    std::vector<std::uint32_t> band(static_cast<std::size_t>(w) * kBandRows);
    for (auto _ : state) {
        canvas::scaleBackdrop(image, w, h, {0, 0, w, h}, [&](int y) { return &band[static_cast<std::size_t>(y % kBandRows * w)]; });
        benchmark::DoNotOptimize(band.data());
    }
}

}  // namespace

BENCHMARK(Backdrop)->Args({1024, 768})->Args({1920, 1080})->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Scale, false)->Name("ScaleVector")->Apply(Sizes);
BENCHMARK_TEMPLATE(Scale, true)->Name("ScalePlain")->Apply(Sizes);
