// One picture row of 479 columns per renderer, putimage included: the 640 x 480 screens at speed
// factor 1.0 (VGA for the four-plane renderers, MCGA for the two-colour ones).
#include <benchmark/benchmark.h>

#include "render/render_rig.h"
#include "render/renderers.h"

namespace {

void renderRows(benchmark::State& state, Renderer renderer, int driver, int mode, bool colour) {
    testing_support::setUpPicture({driver, mode, 479, 479}, colour);
    for (uint16_t line = 0; line < kLineBufferCount; ++line) {
        uint8_t* samples = LineBuffer(line);
        for (int x = 0; x < kLineBufferSize; ++x) {
            samples[x] = static_cast<uint8_t>((x * 7 + line * 3) % 16);
        }
    }
    // A 128-sample mode's x-map: each sample spans almost four columns.
    for (int i = 0; i < 479; ++i) {
        xMap[i] = static_cast<uint16_t>((i * 128 + 239) / 478);
    }
    uint16_t row = 0;
    for (auto _ : state) {
        testing_support::drawRow(renderer, row);
        row = row == 477 ? 0 : static_cast<uint16_t>(row + 1);
    }
    benchmark::DoNotOptimize(pc::video().pixel(1, 0));
}

void BM_RenderBwDither(benchmark::State& state) {
    renderRows(state, RenderBwDither, MCGA, 5, false);
}
void BM_RenderColourDither(benchmark::State& state) {
    renderRows(state, RenderColourDither, MCGA, 5, true);
}
void BM_RenderBwDitherEga(benchmark::State& state) {
    renderRows(state, RenderBwDitherEga, VGA, 2, false);
}
void BM_RenderColourPlanes(benchmark::State& state) {
    renderRows(state, RenderColourPlanes, VGA, 2, true);
}
void BM_RenderBwGrey16(benchmark::State& state) {
    renderRows(state, RenderBwGrey16, VGA, 2, false);
}
void BM_RenderColourGrey16(benchmark::State& state) {
    renderRows(state, RenderColourGrey16, VGA, 2, true);
}

BENCHMARK(BM_RenderBwDither);
BENCHMARK(BM_RenderColourDither);
BENCHMARK(BM_RenderBwDitherEga);
BENCHMARK(BM_RenderColourPlanes);
BENCHMARK(BM_RenderBwGrey16);
BENCHMARK(BM_RenderColourGrey16);

}  // namespace
