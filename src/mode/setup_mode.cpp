/*
 * Fits one mode table entry to the actual screen: SetupMode takes the capture tick off the timer,
 * derives the clock divisor, picture size and maps, picks renderer and palette, and only then
 * installs the tick again. The picture is sized from the screen height times speedFactor, and
 * BuildMaps and bytesPerPlaneRow need lastColumnIndex and lastRowIndex set first. Graphics must
 * already be running, since the screen's size, aspect ratio and driver are read here.
 */
#include "mode/setup_mode.h"

#include <algorithm>
#include <cmath>

#include "capture/capture_state.h"
#include "capture/capture_tick.h"
#include "capture/line_store.h"
#include "config/configuration.h"
#include "config/output_assignment.h"
#include "mode/mode_table.h"
#include "mode/sample_clock.h"
#include "platform/graphics.h"
#include "render/colour_order.h"
#include "render/image_row.h"
#include "render/renderers.h"

namespace {

constexpr double kTimerInputHz = 1193181.6;
// The tick comes a little faster than the nominal sample rate, so that a line's samples are
// complete before its successor's sync arrives.
constexpr double kTickToSampleRatio = 0.9;
constexpr int kPaletteEntries = 16;
constexpr int kGreyStep = 4;
constexpr uint32_t kFullTimerCount = 65536;

uint16_t Round16(double value) {
    return static_cast<uint16_t>(std::lround(value));
}

// A picture has 1 to 1024 columns and rows: the maps hold no more.
uint16_t PictureSize(double value) {
    const double rounded = std::round(value);
    // A NaN passes through std::clamp unchanged and has no defined conversion to uint16_t, so it
    // is caught first and becomes 1.
    return static_cast<uint16_t>(
        std::isnan(rounded) ? 1 : std::clamp(rounded, 1.0, double{kMapEntries}));
}

void BuildMaps(const ModeEntry& entry, double aspect) {
    const double height = getmaxy() * speedFactor;
    const double columnStep = height / (entry.samplesPerLine * aspect);
    for (uint32_t c = 0; c <= lastColumnIndex; ++c) {
        xMap[c] = Round16(c / columnStep);
    }
    const double rowStep = height / entry.pictureLines;
    for (uint32_t r = 0; r <= lastRowIndex; ++r) {
        const uint16_t line = Round16(r / rowStep);
        yMap[r] = entry.colour != 0 ? static_cast<uint16_t>(3 * line) : line;
    }
}

void LoadPalette() {
    if (graphDriver == VGA || graphDriver == IBM8514) {
        for (int i = 0; i < kPaletteEntries; ++i) {
            setpalette(i, i);
        }
        for (int i = 0; i < kPaletteEntries; ++i) {
            setrgbpalette(i, kGreyStep * i, kGreyStep * i, kGreyStep * i);
        }
    }
    if (graphDriver == EGA && monoMonitor != 0) {
        ProgramMonoPalette(outputAssignment);
    } else {
        for (int i = 0; i < kPaletteEntries; ++i) {
            setpalette(i, i);
        }
    }
}

void ClearPictureArea() {
    // Clearing through a viewport leaves the rest of the screen alone; it reaches one column and
    // one row past the picture.
    setviewport(0, 0, lastColumnIndex + 1, lastRowIndex + 1, 0);
    clearviewport();
    setviewport(0, 0, getmaxx(), getmaxy(), 0);
}

}  // namespace

bool ColourOrdersApply(uint8_t colour, int16_t driver, uint8_t mono) {
    return colour == 1 && mono == 0 && (driver == EGA || driver == IBM8514 || driver == VGA);
}

Renderer ChooseRenderer(uint8_t colour, int16_t driver, uint8_t mono, Renderer current) {
    const bool twoColour =
        driver == HERCMONO || driver == CGA || driver == ATT400 || driver == MCGA;
    const bool sixteenColour = driver == EGA || driver == VGA || driver == IBM8514;
    if (twoColour) {
        return colour != 0 ? &RenderColourDither : &RenderBwDither;
    }
    if (!sixteenColour) {
        // On the first setup this may still be null.
        return current;
    }
    if (colour != 0) {
        return mono != 0 ? &RenderColourGrey16 : &RenderColourPlanes;
    }
    return driver == EGA && mono == 0 ? &RenderBwDitherEga : &RenderBwGrey16;
}

void SetupMode(uint8_t mode) {
    RestoreTimer();

    const ModeEntry& entry = kModeTable[mode];
    halfLinePosition = static_cast<uint16_t>(entry.samplesPerLine / 2);
    samplesPerLine = entry.samplesPerLine;
    highestLineIndex = entry.sentLines;
    colourMode = entry.colour;

    int xasp = 0;
    int yasp = 0;
    getaspectratio(&xasp, &yasp);
    const double aspect = static_cast<double>(xasp) / yasp;
    // Each mode in the table has 1/2048 second per sample: 1193181.6 / 2048 * 0.9 = 524.3, so the
    // divisor is 524 and ticksPerBiosTick below becomes 125.
    sampleClockDivisor =
        Round16(entry.lineTime / entry.samplesPerLine * kTimerInputHz * kTickToSampleRatio);

    // With getmaxy() 349, speedFactor 1 and aspect 0.775, 349 / 0.775 rounds to 450 columns, last
    // index 449, and bytesPerPlaneRow rounds 56.25 up to 57.
    lastColumnIndex = static_cast<uint16_t>(PictureSize(getmaxy() * speedFactor / aspect) - 1);
    lastRowIndex = static_cast<uint16_t>(PictureSize(getmaxy() * speedFactor) - 1);
    BuildMaps(entry, aspect);

    tickDividerCount = 0;
    ticksPerBiosTick = static_cast<uint16_t>(kFullTimerCount / sampleClockDivisor);

    // The capture waits at the end of the line store until a picture starts.
    captureLineIndex = highestLineIndex;
    writePointer = FarPointer{LineTable[highestLineIndex].segment, 0};

    currentRenderer = ChooseRenderer(colourMode, graphDriver, monoMonitor, currentRenderer);
    LoadPalette();
    if (ColourOrdersApply(colourMode, graphDriver, monoMonitor)) {
        if (graphDriver != EGA) {
            LoadOrderColoursIntoDac();
        }
        colourOrder = 2;
        NextColourOrder();
    }

    bytesPerPlaneRow = static_cast<uint8_t>((lastColumnIndex + 1 + 7) / 8);
    ClearPictureArea();
    // getimage writes the size header that putimage later reads from ImageRow, so it must follow
    // the change of picture width.
    getimage(0, 0, lastColumnIndex, 1, ImageRow);
    displayRow = static_cast<uint16_t>(getmaxy() + 1);

    SetSampleClock(sampleClockDivisor);
    setvect(kTimerVector, &CaptureTick);
}
