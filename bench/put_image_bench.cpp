// putimage of one receiver row on VGA: two scan lines of 479 pixels in four planes.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/graphics.h"
#include "platform/machine.h"
#include "platform/video_adapter.h"

namespace {

void BM_PutImageTwoRowsFourPlanes479(benchmark::State& state) {
    pc::powerOn({});
    registerbgidriver(EGAVGA_driver);
    int driver = VGA;
    int mode = 2;
    initgraph(&driver, &mode, "");
    constexpr int kWidth = 479;
    std::vector<uint8_t> image(imagesize(0, 0, kWidth - 1, 1));
    getimage(0, 0, kWidth - 1, 1, image.data());
    // Starts after the four bytes of width and height that getimage stored, which putimage needs
    // intact. The product wraps to a byte: i = 7 gives 259, stored as 3.
    for (std::size_t i = 4; i < image.size(); ++i) {
        image[i] = static_cast<uint8_t>(i * 37);
    }
    int y = 0;
    for (auto _ : state) {
        // Column 1 starts one bit into a video memory byte, so the image is not byte-aligned.
        putimage(1, y, image.data(), COPY_PUT);
        y = y == 477 ? 0 : y + 1;
    }
    benchmark::DoNotOptimize(pc::video().pixel(1, 0));
}
BENCHMARK(BM_PutImageTwoRowsFourPlanes479);

}  // namespace
