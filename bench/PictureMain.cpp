// resbench-picture: taking pictures in and out (Google Benchmark), in memory. PNG decoding by
// stb_image against the PCX decoder on the same pictures, importing a PNG whose pixels are the
// original's (decode, map every pixel, compare) or new (and encode the game's PCX), and writing
// an item as indexed PNG. Pictures of sprite, screen and large sizes; pixels per second shown.
#include <benchmark/benchmark.h>

#include <map>
#include <random>
#include <utility>
#include <vector>

#include "PcxEncoder.h"
#include "PcxImage.h"
#include "PictureImport.h"

namespace {

using namespace zarn;
using Bytes = std::vector<std::uint8_t>;

struct Picture {
    Bytes palette;  // 768 RGB bytes
    Bytes item;     // the game's PCX
    Bytes pcxFile;  // the item with the palette tail, as exported
    Bytes png;      // the item as indexed PNG
};

// Bands of colour with a little noise, like a drawn picture: runs for the PCX encoding, and
// data that zlib cannot shrink to nothing.
const Picture& pictureOf(int width, int height) {
    static std::map<std::pair<int, int>, Picture> made;
    Picture& picture = made[{width, height}];
    if (!picture.item.empty()) return picture;
    std::mt19937 random(7);
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c) picture.palette.push_back(static_cast<std::uint8_t>(random()));
    Bytes indices(std::size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            indices[std::size_t(y) * width + x] = static_cast<std::uint8_t>(
                (x / 16 + y / 8) * 5 + (random() % 8 == 0 ? random() % 4 : 0));
    picture.item = encodeGamePcx(width, height, indices);
    picture.pcxFile = picture.item;
    picture.pcxFile.push_back(kPcxPaletteMarker);
    picture.pcxFile.insert(picture.pcxFile.end(), picture.palette.begin(), picture.palette.end());
    picture.png = itemAsPng(picture.item, picture.palette);
    return picture;
}

void sized(benchmark::State& state, int width, int height) {
    state.SetItemsProcessed(state.iterations() * std::int64_t{width} * height);
    state.SetLabel(std::to_string(width) + "x" + std::to_string(height));
}

void BM_DecodePng(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    const Picture& picture = pictureOf(w, h);
    state.counters["png_bytes"] = double(picture.png.size());
    for (auto _ : state) benchmark::DoNotOptimize(decodePicture(picture.png));
    sized(state, w, h);
}

void BM_DecodePcx(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    const Picture& picture = pictureOf(w, h);
    state.counters["pcx_bytes"] = double(picture.item.size());
    for (auto _ : state) benchmark::DoNotOptimize(decodePcx(picture.pcxFile));
    sized(state, w, h);
}

void BM_ImportUnchangedPng(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    const Picture& picture = pictureOf(w, h);
    for (auto _ : state)
        benchmark::DoNotOptimize(importPicture(picture.png, picture.palette, picture.item));
    sized(state, w, h);
}

void BM_ImportNewPng(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    const Picture& picture = pictureOf(w, h);
    for (auto _ : state)
        benchmark::DoNotOptimize(importPicture(picture.png, picture.palette, {}));
    sized(state, w, h);
}

void BM_ItemAsPng(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    const Picture& picture = pictureOf(w, h);
    for (auto _ : state) benchmark::DoNotOptimize(itemAsPng(picture.item, picture.palette));
    sized(state, w, h);
}

void sizes(benchmark::internal::Benchmark* b) {
    b->Args({64, 64})->Args({320, 200})->Args({1024, 768})->Args({4096, 4096});
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_DecodePng)->Apply(sizes);
BENCHMARK(BM_DecodePcx)->Apply(sizes);
BENCHMARK(BM_ImportUnchangedPng)->Apply(sizes);
BENCHMARK(BM_ImportNewPng)->Apply(sizes);
BENCHMARK(BM_ItemAsPng)->Apply(sizes);

}  // namespace

// Every picture is made and decoded once before the figures are taken: the C library serves
// large blocks fresh from the system (each page faulted in) until it has freed one of that size,
// and the first benchmark alone would pay for that.
int main(int argc, char** argv) {
    for (const auto& [w, h] : {std::pair{64, 64}, {320, 200}, {1024, 768}, {4096, 4096}})
        benchmark::DoNotOptimize(decodePicture(pictureOf(w, h).png));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
