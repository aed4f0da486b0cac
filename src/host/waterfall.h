#pragma once
// The waterfall for tuning: the input's spectrum from 1000 to 2500 Hz, one line at a time, the
// newest at the top, with marks where the sync (1200 Hz), black (1500 Hz) and white (2300 Hz)
// belong. Pixels are 0xAARRGGBB.
#include <fftw3.h>

#include <cstdint>
#include <vector>

#include "radio/signal_monitor.h"

namespace host {

constexpr double kWaterfallLowHz = 1000;
constexpr double kWaterfallHighHz = 2500;
constexpr double kWaterfallMarksHz[] = {1200, 1500, 2300};

class Waterfall {
public:
    Waterfall(const radio::SignalMonitor& monitor, int width, int height);
    ~Waterfall();
    Waterfall(const Waterfall&) = delete;
    Waterfall& operator=(const Waterfall&) = delete;

    // A new line from the audio the receiver reads now; the older lines move down one.
    void addLine();
    int width() const { return width_; }
    int height() const { return height_; }
    // Row y of the strip as shown (width() pixels): line y counted from the newest, with the
    // marks over it.
    void drawRow(int y, uint32_t* out) const;
    // The column that shows a frequency.
    int columnOf(double hz) const;

private:
    const radio::SignalMonitor& monitor_;
    int width_;
    int height_;
    int size_;  // of the transform
    std::vector<float> window_;
    std::vector<float> audio_;
    std::vector<double> columnDb_;  // the newest line's power, column by column
    float* samples_;
    fftwf_complex* spectrum_;
    fftwf_plan plan_;
    std::vector<uint32_t> lines_;  // height_ rows of width_, a ring
    int newest_ = 0;
};

// The colour of a strength from 0 to 1: black, through blue and red to yellow and white.
uint32_t WaterfallColour(double strength);

}  // namespace host
