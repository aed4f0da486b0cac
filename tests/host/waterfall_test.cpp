/*
 * Checks the waterfall display by feeding it computed tones and reading back the pixels of its
 * rows. A Tone stands in for the receiver's signal: each addLine() takes audio from it and adds
 * one row at the top, and drawRow() gives a row's pixels, 0 being the newest. The waterfall keeps
 * looking at the same Tone, so a test changes the frequency between two lines by setting hz. Marks
 * are drawn over the picture and have to be told apart from the signal by their colour.
 */
#include "host/waterfall.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr uint32_t kMark = 0xFF40FF40;
constexpr uint32_t kBlack = 0xFF000000;

// A tone at the receiver's reading point, or silence for 0 Hz.
class Tone : public radio::SignalMonitor {
public:
    explicit Tone(int rate) : rate_(rate) {}
    double hz = 0;
    radio::SignalFigures figures() const override { return {}; }
    // Each call starts again at phase zero and fills the whole request. At 0 Hz every sine is 0,
    // which is the silence the tests use.
    size_t recentAudio(float* out, size_t count) const override {
        for (size_t i = 0; i < count; ++i) {
            out[i] = static_cast<float>(
                0.5 * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / rate_));
        }
        return count;
    }
    int sampleRate() const override { return rate_; }

private:
    int rate_;
};

uint32_t Brightness(uint32_t pixel) {
    return ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF);
}

// The brightest column of a row, the marks over it left out.
int BrightestColumn(const host::Waterfall& waterfall, int y) {
    std::vector<uint32_t> row(static_cast<std::size_t>(waterfall.width()));
    waterfall.drawRow(y, row.data());
    // A mark is bright enough to win over a weak signal, so it is blacked out first. The tones
    // used lie well away from the marked columns, so none loses its peak by this.
    std::replace(row.begin(), row.end(), kMark, kBlack);
    const auto brightest = std::max_element(row.begin(), row.end(), [](uint32_t a, uint32_t b) {
        return Brightness(a) < Brightness(b);
    });
    // Among equal pixels max_element gives the first, so a wholly black row yields column 0.
    return static_cast<int>(brightest - row.begin());
}

TEST(Waterfall, ATonesColumnAtAnyRate) {
    for (const int rate : {8000, 11025, 22050, 48000}) {
        for (const double hz : {1100.0, 1750.0, 2400.0}) {
            Tone tone(rate);
            tone.hz = hz;
            host::Waterfall waterfall(tone, 300, 40);
            waterfall.addLine();
            EXPECT_NEAR(BrightestColumn(waterfall, 0), waterfall.columnOf(hz), 2)
                << hz << " Hz at " << rate;
        }
    }
}

TEST(Waterfall, NewLinesComeInAtTheTopAndSilenceIsDark) {
    Tone tone(11025);
    host::Waterfall waterfall(tone, 300, 40);
    tone.hz = 1900;
    waterfall.addLine();
    tone.hz = 0;
    waterfall.addLine();
    std::vector<uint32_t> row(300);
    waterfall.drawRow(0, row.data());
    EXPECT_TRUE(std::all_of(row.begin(), row.end(), [](uint32_t p) {
        // Row 0 still carries the marks, so they are allowed beside black.
        return p == kBlack || p == kMark;
    })) << "the newest line, silent";
    EXPECT_NEAR(BrightestColumn(waterfall, 1), waterfall.columnOf(1900), 2) << "the one before";
    EXPECT_EQ(BrightestColumn(waterfall, 2), 0) << "older lines: nothing yet";
}

TEST(Waterfall, MarksAtSyncBlackAndWhite) {
    Tone tone(11025);
    host::Waterfall waterfall(tone, 300, 40);
    std::vector<uint32_t> row(300);
    waterfall.drawRow(0, row.data());
    std::vector<int> marks;
    for (int x = 0; x < 300; ++x) {
        if (row[static_cast<std::size_t>(x)] == kMark) {
            marks.push_back(x);
        }
    }
    // Column 40 is 1000 + 40 * 5 = 1200 Hz, column 100 is 1500 Hz and column 260 is 2300 Hz. No
    // line has been added, so nothing but the marks can show.
    EXPECT_EQ(marks, (std::vector<int>{40, 100, 260}));  // 5 Hz a column from 1000 Hz
    waterfall.drawRow(5, row.data());
    EXPECT_EQ(std::count(row.begin(), row.end(), kMark), 0) << "dotted below the ticks";
}

}  // namespace
