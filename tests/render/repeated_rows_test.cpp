// A grey renderer's row that shows the same lines as the row it drew before takes that row's
// plane rows instead of packing them again: whatever changed in between must still show.
#include "render/repeated_rows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "render/image_row.h"
#include "render/render_rig.h"
#include "render/renderers.h"

namespace {

using testing_support::drawRow;
using testing_support::picturePixelAt;
using testing_support::setUpPicture;

constexpr uint16_t kLine = 30;  // the first buffer that both rows show

struct Change {
    const char* name;
    std::function<void(Renderer tested)> apply;
};

uint8_t* FirstLine() {
    return LineBuffer(kLine);
}

const Change kChanges[] = {
    {"nothing", [](Renderer) {}},
    {"a sample that the x-map reads", [](Renderer) { FirstLine()[xMap[200]] ^= 5; }},
    {"the last sample that the x-map reads", [](Renderer) { FirstLine()[256] ^= 9; }},
    {"the third scan", [](Renderer) { LineBuffer(kLine + 2)[xMap[7]] ^= 12; }},
    {"an x-map entry", [](Renderer) { xMap[100] = static_cast<uint16_t>(xMap[100] + 7); }},
    {"an x-map entry past the line's samples", [](Renderer) { xMap[100] = 300; }},
    {"the picture's width",
     [](Renderer) {
         // As mode setup changes it: the width, the plane rows and the image row's header.
         lastColumnIndex = 449;
         bytesPerPlaneRow = 57;
         getimage(0, 0, lastColumnIndex, 1, ImageRow);
     }},
    {"the picture's width within its last byte",
     [](Renderer) {
         lastColumnIndex = 472;
         getimage(0, 0, lastColumnIndex, 1, ImageRow);
     }},
    {"scan line 0 of the image row",
     [](Renderer) { std::memset(ImageRow + kImageRowData, 0xA5, 240); }},
    {"another renderer's row", [](Renderer) { drawRow(RenderColourPlanes, 200); }},
    {"the other grey renderer's row of the same lines",
     [](Renderer tested) {
         yMap[12] = kLine;
         drawRow(tested == RenderBwGrey16 ? RenderColourGrey16 : RenderBwGrey16, 12);
     }},
};

struct GreyRenderer {
    const char* name;
    Renderer render;
    bool colour;
};

TEST(RepeatedRows, ARowShowsWhatChangedSinceTheRowBefore) {
    const GreyRenderer renderers[] = {{"BwGrey16", RenderBwGrey16, false},
                                      {"ColourGrey16", RenderColourGrey16, true}};
    for (const GreyRenderer& r : renderers) {
        for (const Change& change : kChanges) {
            setUpPicture({VGA, 2, 479, 479}, r.colour);
            for (uint16_t k = kLine; k < kLine + 3; ++k) {
                for (int p = 0; p < kLineBufferSize; ++p) {
                    LineBuffer(k)[p] = static_cast<uint8_t>((p * 7 + k * 3) % 16);
                }
            }
            yMap[10] = yMap[11] = kLine;
            drawRow(r.render, 10);
            change.apply(r.render);
            drawRow(r.render, 11);
            // Scan line 0 as the row's own packing leaves it: bit 3 - k of column i in bit
            // 7 - i mod 8 of byte i div 8 of plane row k, the last byte's spare bits 0.
            std::vector<uint8_t> planes(4u * bytesPerPlaneRow, 0);
            for (int i = 0; i <= lastColumnIndex; ++i) {
                const int x = xMap[i];
                const int first = LineBuffer(kLine)[x];
                const int expected =
                    r.colour ? (first + LineBuffer(kLine + 1)[x] + LineBuffer(kLine + 2)[x]) / 3
                             : first;
                ASSERT_EQ(picturePixelAt(i, 11), expected)
                    << r.name << " after " << change.name << ", column " << i;
                for (int k = 0; k < 4; ++k) {
                    planes[static_cast<std::size_t>(k * bytesPerPlaneRow + i / 8)] |=
                        static_cast<uint8_t>(((expected >> (3 - k)) & 1) << (7 - i % 8));
                }
            }
            EXPECT_EQ(std::vector<uint8_t>(ImageRow + kImageRowData,
                                           ImageRow + kImageRowData + planes.size()),
                      planes)
                << r.name << " after " << change.name;
        }
    }
}

}  // namespace
